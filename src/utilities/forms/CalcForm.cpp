/*
 * Shows a CalcEngine in a window: button clicks and typed characters both end in press(), which
 * hands the key to the engine and then beeps, opens a message or redraws, as the returned Outcome
 * asks. The registers live in the engine alone; the four line edits are read-only copies rewritten
 * by refresh(). The constructor builds the keys from a constant table, so a key's name, place and
 * tool tip are changed there. Closing with "Chiudi" also copies Y to the clipboard.
 */
#include "utilities/forms/CalcForm.h"

#include "utilities/forms/CalcMessage.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

using Key = CalcEngine::Key;

// One row of the key table: the engine key, how its button looks and the cell of the grid layout
// it occupies.
struct KeyButton
{
    Key key;
    const char* objectName;
    bool accessKey; // the key's own character is its access key
    // UTF-8 text, or null for a key without a tool tip, as the digits are.
    const char* toolTip;
    int row;
    int column;
    // A key with span 1 gets the fixed width; a wider one, like "=" with 2, fills its columns.
    int columnSpan;
};

// Memory and function keys on the left, the number pad on the right.
constexpr int kPad = 5;
// The array size has to match the rows: a shorter list still compiles and its zeroed entries would
// become extra Digit0 buttons in cell 0,0. Row 4 leaves columns 2 and 3 free for the close button.
constexpr std::array<KeyButton, 37> kButtons { {
    { Key::MemoryClear, "keyMC", false, "Azzera la memoria", 0, 0, 1 },
    { Key::MemoryRecall, "keyMR", false, "Richiama la memoria in X", 0, 1, 1 },
    { Key::MemoryPlus, "keyMPlus", false, "Somma Y alla memoria", 0, 2, 1 },
    { Key::MemoryMinus, "keyMMinus", false, "Sottrae Y dalla memoria", 0, 3, 1 },
    { Key::Sin, "keySin", false, "Seno di X (radianti) in Y", 1, 0, 1 },
    { Key::Cos, "keyCos", false, "Coseno di X (radianti) in Y", 1, 1, 1 },
    { Key::Tan, "keyTan", false, "Tangente di X (radianti) in Y", 1, 2, 1 },
    { Key::Atan, "keyAtan", false, "Arcotangente di X in Y", 1, 3, 1 },
    { Key::Acos, "keyACos", false, "Arcocoseno di X in Y", 2, 0, 1 },
    { Key::Log10, "keyLog10", false, "Logaritmo decimale di X in Y", 2, 1, 1 },
    { Key::Ln, "keyLn", false, "Logaritmo naturale di X in Y", 2, 2, 1 },
    { Key::Sqrt, "keySQRT", false, "Radice quadrata di X in Y", 2, 3, 1 },
    { Key::Int, "keyInt", false, "Parte intera di X in Y", 3, 0, 1 },
    { Key::Factorial, "keyFactorial", false, "Fattoriale di X in Y", 3, 1, 1 },
    { Key::Pi, "keyPI", false, "Pi greco in X", 3, 2, 1 },
    { Key::Rand, "keyRand", false, "Numero casuale tra 0 e 1 in X", 3, 3, 1 },
    { Key::Reciprocal, "keyReciprocal", false, "Inverso di X", 4, 0, 1 },
    { Key::Swap, "keySwap", false, "Scambia X e Y", 4, 1, 1 },
    { Key::Clear, "keyC", true, "Azzera X, Y e l'operazione in corso", 0, kPad, 1 },
    { Key::ClearAcc, "keyAC", true, "Azzera X", 0, kPad + 1, 1 },
    { Key::ChangeSign, "keyChangeSign", false, "Cambia il segno di X", 0, kPad + 2, 1 },
    { Key::Divide, "keyDivide", true, "Diviso", 0, kPad + 3, 1 },
    { Key::Digit7, "key7", true, nullptr, 1, kPad, 1 },
    { Key::Digit8, "key8", true, nullptr, 1, kPad + 1, 1 },
    { Key::Digit9, "key9", true, nullptr, 1, kPad + 2, 1 },
    { Key::Times, "keyTimes", true, "Per", 1, kPad + 3, 1 },
    { Key::Digit4, "key4", true, nullptr, 2, kPad, 1 },
    { Key::Digit5, "key5", true, nullptr, 2, kPad + 1, 1 },
    { Key::Digit6, "key6", true, nullptr, 2, kPad + 2, 1 },
    { Key::Minus, "keyMinus", true, "Meno", 2, kPad + 3, 1 },
    { Key::Digit1, "key1", true, nullptr, 3, kPad, 1 },
    { Key::Digit2, "key2", true, nullptr, 3, kPad + 1, 1 },
    { Key::Digit3, "key3", true, nullptr, 3, kPad + 2, 1 },
    { Key::Plus, "keyPlus", true, "Più", 3, kPad + 3, 1 },
    { Key::Digit0, "key0", true, nullptr, 4, kPad, 1 },
    { Key::Point, "keyPoint", true, "Punto decimale", 4, kPad + 1, 1 },
    { Key::Equals, "keyEquals", true, "Uguale", 4, kPad + 2, 2 },
} };

// A display box. It takes no focus, so typed digits are not swallowed by it and can reach
// keyPressEvent().
QLineEdit* makeBox(const QString& name, QWidget* parent, int width)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMinimumWidth(width);
    return box;
}

} // namespace

CalcForm::CalcForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Calculator"));
    setWindowTitle(QStringLiteral("  Calcolatrice"));
    setModal(false);

    QFont boxFont = font();
    boxFont.setFamily(QStringLiteral("Monospace"));
    boxFont.setStyleHint(QFont::Monospace);
    // The sample is the longest text format() describes: a sign, 13 digits with 4 commas, the
    // point and 4 decimals, 23 characters in all.
    const int wide = QFontMetrics(boxFont).horizontalAdvance(QStringLiteral("-9,999,999,999,999.9999")) + 16;

    m_x = makeBox(QStringLiteral("Acc"), this, wide);
    m_y = makeBox(QStringLiteral("Results"), this, wide);
    m_memory = makeBox(QStringLiteral("Memory"), this, wide);
    m_label = makeBox(QStringLiteral("Operation"), this, 0);
    m_label->setFixedWidth(QFontMetrics(boxFont).horizontalAdvance(QStringLiteral("X<>Y")) + 20);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setToolTip(QStringLiteral("Ultima operazione"));
    for (QLineEdit* box : { m_x, m_y, m_memory, m_label })
        box->setFont(boxFont);

    auto* display = new QGridLayout;
    const auto addRow = [&](int row, const QString& caption, QLineEdit* box) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        display->addWidget(label, row, 0);
        display->addWidget(box, row, 1);
    };
    addRow(0, QStringLiteral("X"), m_x);
    addRow(1, QStringLiteral("Y"), m_y);
    addRow(2, QStringLiteral("Memory"), m_memory);
    display->addWidget(m_label, 0, 2);
    display->setColumnStretch(1, 1);

    auto* pad = new QGridLayout;
    pad->setHorizontalSpacing(4);
    pad->setVerticalSpacing(4);
    for (const KeyButton& k : kButtons) {
        QPushButton* b = makeKey(k.key);
        b->setObjectName(QLatin1String(k.objectName));
        // Qt takes the character after the ampersand as the access key: "7" becomes "&7" and
        // answers Alt+7.
        if (k.accessKey)
            b->setText(QLatin1Char('&') + b->text());
        if (k.toolTip)
            b->setToolTip(QString::fromUtf8(k.toolTip));
        if (k.columnSpan == 1)
            b->setFixedWidth(58);
        pad->addWidget(b, k.row, k.column, 1, k.columnSpan);
    }
    // Column 4 holds no button: the function keys end at column 3 and the number pad starts at
    // kPad, 5.
    pad->setColumnMinimumWidth(4, 12); // a gap between the two blocks

    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("cmdChiudi"));
    close->setToolTip(QStringLiteral("Copia Y negli appunti e chiude la calcolatrice"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &CalcForm::closeCopyingY);
    pad->addWidget(close, 4, 2, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(display);
    layout->addSpacing(6);
    layout->addLayout(pad);
    // Only after the layouts are complete does the size hint cover them all.
    setFixedSize(sizeHint());
    refresh();
}

// Creates the button and records it under its key for button(). Auto-default is off because a
// focused auto-default button would take Enter, which here means "=".
QPushButton* CalcForm::makeKey(CalcEngine::Key key)
{
    auto* b = new QPushButton(CalcEngine::caption(key), this);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus); // a click keeps the keyboard on the calculator
    connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
    m_keys.insert(static_cast<int>(key), b);
    return b;
}

// Null for a key that has no button.
QPushButton* CalcForm::button(CalcEngine::Key key) const { return m_keys.value(static_cast<int>(key)); }

// The message does not block, so the boxes are redrawn at once beneath it.
void CalcForm::press(CalcEngine::Key key)
{
    const CalcEngine::Outcome out = m_engine.press(key);
    if (out.beep)
        QApplication::beep();
    if (!out.message.isEmpty())
        showMessage(out.message);
    if (out.refreshed)
        refresh();
}

// Values go one way, from engine to boxes, so the four decimals shown never round what the engine
// calculates with.
void CalcForm::refresh()
{
    m_x->setText(CalcEngine::format(m_engine.x()));
    m_y->setText(CalcEngine::format(m_engine.y()));
    m_memory->setText(CalcEngine::format(m_engine.memory()));
    m_label->setText(m_engine.label());
}

// The message deletes itself when it closes, so no pointer to it is kept.
void CalcForm::showMessage(const QString& text)
{
    auto* message = new CalcMessage(text, this);
    message->show();
}

// Copies Y as displayed, not the raw number: 1234.5 goes out as "1,234.5000", zero as an empty
// text and an error as "Errore".
void CalcForm::closeCopyingY()
{
    QGuiApplication::clipboard()->setText(m_y->text().trimmed());
    close();
}

void CalcForm::keyPressEvent(QKeyEvent* event)
{
    // Combinations with Ctrl or Alt are commands, not typed characters, so the dialog's own
    // handling gets them.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        press(Key::Equals);
        return;
    case Qt::Key_Escape:
        close(); // like the window's close button: the clipboard is left alone
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1) {
        const QChar c = text.at(0);
        // The number pad of an Italian keyboard types a comma for the decimal point.
        const QString caption = c == QLatin1Char(',') ? QStringLiteral(".") : QString(c);
        // Letters stop here, so a caption such as "SQRT" cannot be reached by typing.
        // QChar::isDigit() also accepts digits of other scripts; those match no caption and fall
        // through to QDialog.
        if (c.isDigit() || QStringLiteral(".+-*/=").contains(caption)) {
            if (const std::optional<Key> key = CalcEngine::keyFromCaption(caption)) {
                press(*key);
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}
