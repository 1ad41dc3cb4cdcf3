# Writes the tables of an earlier station's site as DBF + FPT files with python3-dbf, an
# independent writer: python3 make_site.py FOLDER
import datetime
import sys

import dbf

folder = sys.argv[1]


def day_text(slots):
    # Six 39-character slots at 1, 40, 80, 120, 160, 200 with single blanks between and blanks to 254.
    text = [' '] * 254
    for start, name in zip((0, 39, 79, 119, 159, 199), slots):
        for i, ch in enumerate(name[:39]):
            text[start + i] = ch
    return ''.join(text)


def table(name, spec, rows, deleted=()):
    t = dbf.Table(folder + '/' + name, spec, dbf_type='vfp', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    for row in rows:
        t.append(row)
    for i in deleted:
        dbf.delete(t[i])
    t.close()


table('USERS', 'uname C(20); luname C(50); upass C(5); udata D; utime C(8); urights C(17); '
      'uprofile C(39); sigla C(10); vdal D; val D; clist C(40)', [
          ('AMMINISTRATORE', 'AMMINISTRATORE DEL SITO', '1234', datetime.date(2010, 5, 6), '10:11:12',
           '111111           ', 'AMMINISTRATORE', 'AD', datetime.date(2010, 1, 1), datetime.date(2099, 12, 31), ''),
          ('ROSSI', 'NICCOLÒ ROSSI', '4321', datetime.date(2011, 2, 3), '08:09:10',
           '110000           ', 'UTENTE OPERATIVO', 'NR', datetime.date(2011, 1, 1), None, 'LISTA'),
          ('VECCHIO', 'UTENTE CANCELLATO', '999', None, '', '000000', 'CONSULTAZIONE', 'UV', None, None, ''),
      ], deleted=(2,))

table('gmemory', 'orga C(60); orga01 C(60); n_matg N(6,2); n_mats N(6,2); n_pomg N(6,2); n_poms N(6,2); '
      'n_notg N(6,2); h_matg N(6,2); h_mats N(6,2); h_pomg N(6,2); h_poms N(6,2); h_notg N(6,2)', [
          ('Clinica Sant\'Agnese', 'Poliambulatorio Città', 1, 0.5, 1, 0.5, 1.5, 2, 1, 2, 1, 2.75),
      ])

table('lmh', 'hdate D; hdesc C(60)', [
    (datetime.date(2010, 12, 7), 'SANT\'AMBROGIO'),
    (datetime.date(2011, 6, 24), 'SAN GIOVANNI'),
    (datetime.date(2011, 1, 31), 'CANCELLATA'),
], deleted=(2,))

days = ['g%02d C(254)' % d for d in range(1, 32)] + ['k%02d C(254)' % d for d in range(1, 32)]
spec = 'anno N(4,0); mese N(2,0); ' + '; '.join(days) + \
    '; annota M; created T; createdby C(20); modify T; modifyby C(20); howmany N(6,0)'
blank = ' ' * 254
first = [day_text(['BIANCHI ANNA', 'VERDI LUCA', 'NERI PAOLO', '', 'ROSSI NICCOLÒ', ''])] + [blank] * 30
second = [blank] * 31
# python3-dbf drops the leading blanks of a text it writes, so each day text here fills its first slot.
second[1] = day_text(['VERDI LUCA', '', '', 'BIANCHI ANNA', '', ''])
table('monthcrd', spec, [
    tuple([2011, 1] + first + second + ['Nota della scheda\nsu due righe, con è e à.',
                                        datetime.datetime(2010, 12, 20, 9, 30, 0), 'AMMINISTRATORE',
                                        datetime.datetime(2011, 1, 5, 18, 45, 30), 'ROSSI', 3]),
    tuple([2011, 2] + [blank] * 62 + ['', None, '', None, '', 0]),
    tuple([2010, 12] + [blank] * 62 + ['cancellata', None, '', None, '', 1]),
], deleted=(2,))

wd = '; '.join(['wd%02d C(20)' % d for d in range(1, 8)] + ['wd10%d C(20)' % d for d in range(1, 8)])
table('employee', 'codice N(6,0); tcognome C(30); tnome C(30); sesso C(1); dug C(60); nc C(10); cap C(6); '
      'localita C(40); comune C(40); prov C(2); paese C(30); tel_casa C(20); tel_uffici C(20); '
      'tel_mobile C(20); tel_fax C(20); email C(60); annota M; escludi N(1,0); ' + wd, [
          tuple([1, 'Bianchi', 'Anna', 'F', 'Via Roma', '3', '20100', 'Centro', 'MILANO', 'MI', 'ITALIA',
                 '02 123', '', '333 1', '', 'anna@example.it', 'Note di Anna: è brava.', 0]
                + ['MATTINA GUARDIA'] * 5 + ['', ''] + [''] * 7),
          tuple([2, 'Verdi', 'Luca', 'M', '', '', '', '', '', '', '', '', '', '', '', '', '', 1]
                + [''] * 14),
          tuple([3, 'Cancellato', 'Ugo', 'M', '', '', '', '', '', '', '', '', '', '', '', '', '', 0]
                + [''] * 14),
      ], deleted=(2,))

table('MEMORY', 'ibpath C(254); ibbackup C(254); wsname N(3,0); gsanno N(4,0); gsmese N(2,0); gsdata D; '
      'garbage C(254); manager C(20); ruolo C(39); uname C(20); uprofile C(39); ibbktime T', [
          ('C:\\@\\fendra\\brivo\\base\\', '', 2, 2011, 1, None, '', 'UCM_WORKCARD', '', 'ROSSI',
           'UTENTE OPERATIVO', None),
      ])

# Every field type the reader knows, for its own test.
table('TIPI', 'testo C(12); numero N(8,2); intero N(5,0); virgola F(10,3); giorno D; istante T; vero L; '
      'nota M; conto I; valuta Y; doppio B', [
          ('Perché sì', 12.5, 42, 1.25, datetime.date(2026, 3, 4), datetime.datetime(2026, 3, 4, 5, 6, 7),
           True, 'memo € lungo', -7, 12.25, 2.5),
          ('', None, None, None, None, None, False, '', 0, 0, 0),
      ], deleted=(1,))
