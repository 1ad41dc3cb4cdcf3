# cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DSUMMARY=... -DOUTPUT=....1.gz -P ManPage.cmake
# The manual page of a program made from its own --help and --version, with Italian headings.
get_filename_component(out_dir ${OUTPUT} DIRECTORY)
get_filename_component(page ${OUTPUT} NAME_WLE)
set(roff ${out_dir}/${page})
execute_process(
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 --manual=Comandi\ utente
            --name=${SUMMARY} --output=${roff} ${PROGRAM}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man ${PROGRAM}: ${rc}")
endif()
file(READ ${roff} text)
string(REGEX REPLACE "\n\\.TH ([^ ]+) \"1\" \"[^\"]*\"" "\n.TH \\1 \"1\" \"${DATE}\"" text "${text}")
foreach(pair "NAME;NOME" "SYNOPSIS;SINTASSI" "DESCRIPTION;DESCRIZIONE" "OPTIONS;OPZIONI" "AUTHOR;AUTORE"
             "REPORTING BUGS;SEGNALAZIONE DEI PROBLEMI" "COPYRIGHT;COPYRIGHT" "SEE ALSO;VEDERE ANCHE")
    list(GET pair 0 en)
    list(GET pair 1 it)
    string(REPLACE "\n.SH ${en}\n" "\n.SH ${it}\n" text "${text}")
    string(REPLACE "\n.SH \"${en}\"\n" "\n.SH \"${it}\"\n" text "${text}")
endforeach()
file(WRITE ${roff} "${text}")
execute_process(COMMAND gzip -9nf ${roff} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${roff}: ${rc}")
endif()
