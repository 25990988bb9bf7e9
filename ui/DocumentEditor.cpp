// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentEditor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace {

enum class LineEnd { CrLf = 0, Lf = 1, Cr = 2 };

constexpr int LineEndProperty = QTextFormat::UserProperty + 1;

LineEnd lineEndOf(char16_t c)
{
    if (c == QChar::LineSeparator)
        return LineEnd::Lf;
    return c == u'\r' ? LineEnd::Cr : LineEnd::CrLf;
}

// Where a run of line breaks of one kind ends, just after its last break.
struct Run {
    qsizetype end;
    LineEnd lineEnd;
};

// The editor's text can be made larger or smaller than the designed 8 points,
// within sizes a text is still read at.
constexpr int SmallestEditorPoints = 4;
constexpr int LargestEditorPoints = 72;

// The editor takes every attribute of its font from the form but one: every
// character of a document is in a Latin code page, where shaping adds only
// kerning and ligatures, and without it a line of megabytes is laid out in
// about half the time.
QFont editorFont()
{
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Past this many characters a line keeps its shaped glyphs between layouts.
constexpr int LongLine = 4096;

// The key right of 9 on the top row, by its number on X11 and Wayland alike
// (the kernel's KEY_0 plus 8): 0 on most keyboards, but "à" unshifted on a
// French AZERTY one, where its 0 needs Shift.
constexpr quint32 TopRowZeroKey = 19;

// The area the text is drawn in passes the focus on to the editor, and Qt
// would announce it as focused too, a second object beside the editor.
class ViewportAccessible : public QAccessibleWidget {
public:
    explicit ViewportAccessible(QWidget* viewport)
        : QAccessibleWidget(viewport, QAccessible::Client)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        state.focusable = false;
        return state;
    }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && qobject_cast<DocumentEditor*>(widget->parentWidget()) &&
        static_cast<DocumentEditor*>(widget->parentWidget())->viewport() == widget)
        return new ViewportAccessible(widget);
    return nullptr;
}

} // namespace

DocumentEditor::DocumentEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    keepLongLinesShaped();
    setFont(editorFont());
    addZoomKeys();
    viewport()->installEventFilter(this);
    // Installing the same factory again leaves one copy.
    QAccessible::installFactory(accessibleFor);
}

// Once a line is laid out its layout drops the glyphs it shaped, and every
// cursor move, scroll step or paint that needs a position in the line shapes
// all of it again: nothing for lines of a few hundred characters, but a
// fraction of a second per step for one line of megabytes (a log, a minified
// file, a base64 blob), which makes the window unusable. Long lines keep their
// glyphs instead. The document announces a change before it lays it out, so
// even the first layout of a new text is kept.
void DocumentEditor::keepLongLinesShaped()
{
    QTextDocument* doc = document();
    connect(doc, &QTextDocument::contentsChange, this, [doc](int position, int, int added) {
        const QTextBlock last = doc->findBlock(position + added);
        for (QTextBlock block = doc->findBlock(position); block.isValid(); block = block.next()) {
            if (block.length() > LongLine)
                block.layout()->setCacheEnabled(true);
            if (block == last)
                break;
        }
    });
}

void DocumentEditor::addZoomKeys()
{
    auto* zoomIn = new QShortcut(this);
    zoomIn->setKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(zoomIn, &QShortcut::activated, this, [this] { zoomBy(1); });
    auto* zoomOut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this);
    connect(zoomOut, &QShortcut::activated, this, [this] { zoomBy(-1); });
    auto* zoomReset = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
    connect(zoomReset, &QShortcut::activated, this, &DocumentEditor::resetZoom);
    // Ctrl+0 is also taken by its key, whatever character the keyboard puts
    // on it, from any control of the window (eventFilter).
    QCoreApplication::instance()->installEventFilter(this);
}

void DocumentEditor::keyPressEvent(QKeyEvent* event)
{
    // Redo as Ctrl+Shift+Z does, for users of systems where Ctrl+Y is redo;
    // taken here, as the editor takes its own keys, and not as a shortcut,
    // which needs a window the desktop says is active.
    if (event->keyCombination() == (Qt::CTRL | Qt::Key_Y)) {
        redo();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool DocumentEditor::isTopRowZero(QObject* receiver, const QKeyEvent& key) const
{
    if (key.nativeScanCode() != TopRowZeroKey || key.key() == Qt::Key_0 ||
        (key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && widget->window() == window();
}

void DocumentEditor::zoomBy(int points)
{
    const int size = font().pointSize();
    const int wanted = std::clamp(size + points, SmallestEditorPoints, LargestEditorPoints);
    if (wanted == size)
        return;
    QFont zoomed = font();
    zoomed.setPointSize(wanted);
    setFont(zoomed);
}

void DocumentEditor::resetZoom()
{
    setFont(editorFont());
}

bool DocumentEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        isTopRowZero(watched, *static_cast<QKeyEvent*>(event))) {
        resetZoom();
        return true;
    }
    // The wheel over the text, taken before the editor scrolls with it.
    if (event->type() == QEvent::Wheel && watched == viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // A wheel notch is 120 eighths of a degree; touchpads send less at a time.
        m_wheelZoom += wheel->angleDelta().y();
        const int steps = m_wheelZoom / 120;
        m_wheelZoom -= steps * 120;
        zoomBy(steps);
        return true;
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

void DocumentEditor::setDocumentText(QString text)
{
    const bool others = text.contains(QChar::LineSeparator) || text.contains(u'\r');
    m_otherLineEnds = others;
    if (!others) {
        setPlainText(text);
        return;
    }
    // Every line break becomes a paragraph break; the text goes in a run of
    // breaks of one kind at a time, and the paragraphs a run makes take the
    // block format the cursor has when it goes in.
    std::vector<Run> runs;
    auto* chars = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = chars[i];
        if (c != u'\n' && c != QChar::ParagraphSeparator && c != QChar::LineSeparator && c != u'\r')
            continue;
        const LineEnd lineEnd = lineEndOf(c);
        chars[i] = QChar::ParagraphSeparator;
        if (!runs.empty() && runs.back().lineEnd == lineEnd)
            runs.back().end = i + 1;
        else
            runs.push_back({i + 1, lineEnd});
    }
    setPlainText(QString());
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    qsizetype from = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        QTextBlockFormat format;
        format.setProperty(LineEndProperty, int(runs[r].lineEnd));
        cursor.setBlockFormat(format);
        // The last line has no line end of its own: it goes in with the last run.
        const qsizetype end = r + 1 < runs.size() ? runs[r].end : text.size();
        cursor.insertText(from == 0 && end == text.size() ? text : text.sliced(from, end - from));
        from = end;
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    moveCursor(QTextCursor::Start);
}

QString DocumentEditor::documentText() const
{
    // toPlainText() would turn a no-break space into a plain one; the raw text
    // keeps every character, and gives each paragraph break as U+2029.
    QString text = document()->toRawText();
    if (!m_otherLineEnds)
        return text;
    // Blocks share their formats, so each format is read once.
    std::vector<int> lineEndOfFormat;
    for (QTextBlock block = document()->begin(); block.isValid() && block.next().isValid();
         block = block.next()) {
        const auto index = static_cast<std::size_t>(block.blockFormatIndex());
        if (index >= lineEndOfFormat.size())
            lineEndOfFormat.resize(index + 1, -1);
        if (lineEndOfFormat[index] < 0)
            lineEndOfFormat[index] = block.blockFormat().intProperty(LineEndProperty);
        const auto lineEnd = LineEnd(lineEndOfFormat[index]);
        if (lineEnd != LineEnd::CrLf)
            text[block.position() + block.length() - 1] =
                lineEnd == LineEnd::Lf ? QChar(QChar::LineSeparator) : QChar(u'\r');
    }
    return text;
}

void DocumentEditor::insertFromMimeData(const QMimeData* source)
{
    // Qt pastes plain text as a fragment of paragraphs with formats of their
    // own, which would move the line end of the line pasted into to the end of
    // what was pasted. Typed in instead, each pasted line break is an Enter.
    if (isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.insertText(source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}
