// SPDX-License-Identifier: GPL-3.0-or-later
// Random key sequences typed into the real editor, each checked after every
// key against a small model of lines and line ends of the test's own; a
// sequence that fails is cut down to its shortest failing form and printed
// with its seed. It runs in two settings: the editor as shipped, on documents
// with lines about as long as a paragraph may be, and one whose paragraphs
// may hold 8 characters, cut in pieces of 4, so that nearly every key meets
// the place where two pieces of a line are joined. After every key: the
// bytes, the paragraphs' lengths, no piece left empty, and whether undo and
// redo are there; at the end, undo to the end gives the text loaded back and
// redo to the end the text typed. CLORVANE_EDITOR_MODEL_SECONDS sets how long
// each setting runs (3 s unless set), CLORVANE_EDITOR_MODEL_SEED the first seed.
#include "CaseName.h"
#include "DocumentCodePage.h"
#include "editor/DocumentEditor.h"
#include "EditorKeys.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>

#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

using EditorKeys::Action;
using EditorKeys::Key;

// The characters the test types, pastes and commits: letters of the code
// page, some it lacks (saved as "?"), a character outside the BMP, a
// combining mark and a soft hyphen.
const QString Letters[] = {
    QStringLiteral("a"),      QStringLiteral("b"),          QStringLiteral(" "),
    QStringLiteral("?"),      QStringLiteral("\u00E9"),     QStringLiteral("\u00A0"),
    QStringLiteral("\u20AC"), QStringLiteral("\u0152"),     QStringLiteral("\u00FF"),
    QStringLiteral("\u65E5"), QStringLiteral("\U0001F600"), QStringLiteral("\u0301"),
    QStringLiteral("\u00AD"),
};

const QString CrLf = QStringLiteral("\r\n");
const QString Lf = QStringLiteral("\n");

// A document as the test sees it: its lines of characters, each with its line
// end. The last line's end is never written: it is what Enter types there.
struct Document {
    std::vector<QString> lines;
    std::vector<QString> ends;

    bool operator==(const Document&) const = default;

    // CR LF is one line end, a CR or an LF alone another; the last line
    // types the line end of the line before it, or CR LF.
    static Document read(const QByteArray& bytes)
    {
        const QString text = DocumentCodePage::decode(bytes);
        Document document;
        QString line;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != u'\r' && c != u'\n') {
                line.append(c);
                continue;
            }
            const bool crLf = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
            document.lines.push_back(line);
            document.ends.push_back(crLf ? CrLf : QString(c));
            i += crLf ? 1 : 0;
            line.clear();
        }
        document.lines.push_back(line);
        document.ends.push_back(document.ends.empty() ? CrLf : document.ends.back());
        return document;
    }

    // The lines of an editor's text: U+2029 (or LF) ends one with CR LF,
    // U+2028 with an LF, CR with a CR.
    static Document fromEditorText(const QString& text)
    {
        Document document;
        QString line;
        for (const QChar c : text) {
            if (c == QChar::ParagraphSeparator || c == u'\n' || c == QChar::LineSeparator ||
                c == u'\r') {
                document.lines.push_back(line);
                document.ends.push_back(c == QChar::LineSeparator ? Lf
                                        : c == u'\r'              ? QStringLiteral("\r")
                                                                  : CrLf);
                line.clear();
            } else {
                line.append(c);
            }
        }
        document.lines.push_back(line);
        document.ends.push_back(document.ends.empty() ? CrLf : document.ends.back());
        return document;
    }

    // In the form the editor gives its text, then as a save writes it.
    QByteArray bytes() const
    {
        QString text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += lines[i];
            if (i + 1 < lines.size())
                text += ends[i] == CrLf ? QChar(QChar::ParagraphSeparator)
                        : ends[i] == Lf ? QChar(QChar::LineSeparator)
                                        : QChar(u'\r');
        }
        return DocumentCodePage::fromEditorText(text);
    }

    // Characters, each line break counted as one, as a screen reader counts.
    qsizetype size() const
    {
        qsizetype size = qsizetype(lines.size()) - 1;
        for (const QString& line : lines)
            size += line.size();
        return size;
    }
};

struct Place {
    std::size_t line = 0;
    qsizetype column = 0;
    auto operator<=>(const Place&) const = default;
};

// A character that goes with the one before it as one, for Delete.
bool extends(QChar c)
{
    return c.isMark();
}

// The characters that never take marks after them with them.
bool standsAlone(QChar c)
{
    return c.category() == QChar::Other_Format || c.category() == QChar::Other_Control;
}

// The editing a user expects: a removal takes away what it covers, a line
// break goes in where the cursor is and the line after it keeps the line end,
// Enter types the line end of its line, Shift+Enter an LF, and a replacement
// is a removal and then the insertion. Backspace takes one character (both
// halves of a pair), Delete one with the marks that go with it.
class Model {
public:
    Document document;
    Place anchor;
    Place position;
    QString clipboard;

    Place placeAt(qsizetype offset) const
    {
        for (std::size_t line = 0; line < document.lines.size(); ++line) {
            if (offset <= document.lines[line].size())
                return {line, offset};
            offset -= document.lines[line].size() + 1;
        }
        return end();
    }

    // Applies an edit key; false for a key that does not edit. A word removal
    // takes away `wordTaken` characters: it is right as long as it takes one
    // at least, where there is one.
    bool edit(const Action& action, qsizetype wordTaken = 0)
    {
        switch (action.key) {
        case Key::Type:
        case Key::Commit:
            removeSelection();
            insert(action.text);
            return true;
        case Key::Tab:
            removeSelection();
            insert(QStringLiteral("\t"));
            return true;
        case Key::Enter:
            removeSelection();
            split(document.ends[position.line]);
            return true;
        case Key::ShiftEnter:
            removeSelection();
            split(Lf);
            return true;
        case Key::Backspace:
            if (!removeSelection() && position != Place{})
                remove(before(position), position);
            return true;
        case Key::Delete:
            if (!removeSelection() && position != end())
                remove(position, after(position));
            return true;
        case Key::CtrlBackspace:
            if (!removeSelection() && position != Place{}) {
                Place from = position;
                for (qsizetype n = 0; n < std::max<qsizetype>(wordTaken, 1) && from != Place{}; ++n)
                    from = back(from);
                remove(from, position);
            }
            return true;
        case Key::CtrlDelete:
            if (!removeSelection() && position != end()) {
                Place to = position;
                for (qsizetype n = 0; n < std::max<qsizetype>(wordTaken, 1) && to != end(); ++n)
                    to = forth(to);
                remove(position, to);
            }
            return true;
        case Key::MenuDelete:
            removeSelection();
            return true;
        case Key::Cut:
        case Key::MenuCut:
            if (anchor != position)
                clipboard = selectedText();
            removeSelection();
            return true;
        case Key::Copy:
            if (anchor != position)
                clipboard = selectedText();
            return true;
        case Key::Paste:
            removeSelection();
            paste(clipboard);
            return true;
        default:
            return false;
        }
    }

    bool hasSelection() const { return anchor != position; }
    Place end() const { return {document.lines.size() - 1, document.lines.back().size()}; }

private:
    // One code unit back or forth, a line end counted as one.
    Place back(Place p) const
    {
        if (p.column > 0)
            return {p.line, p.column - 1};
        return {p.line - 1, document.lines[p.line - 1].size()};
    }
    Place forth(Place p) const
    {
        if (p.column < document.lines[p.line].size())
            return {p.line, p.column + 1};
        return {p.line + 1, 0};
    }
    Place before(Place p) const
    {
        const QString& line = document.lines[p.line];
        if (p.column > 1 && line[p.column - 1].isLowSurrogate() &&
            line[p.column - 2].isHighSurrogate())
            return {p.line, p.column - 2};
        return back(p);
    }
    Place after(Place p) const
    {
        const QString& line = document.lines[p.line];
        if (p.column == line.size())
            return {p.line + 1, 0};
        qsizetype next = p.column + 1;
        if (line[p.column].isHighSurrogate() && next < line.size() && line[next].isLowSurrogate())
            ++next;
        if (!standsAlone(line[p.column]))
            while (next < line.size() && extends(line[next]))
                ++next;
        return {p.line, next};
    }

    void remove(Place from, Place to)
    {
        QString& first = document.lines[from.line];
        first = first.left(from.column) + document.lines[to.line].mid(to.column);
        document.ends[from.line] = document.ends[to.line];
        document.lines.erase(document.lines.begin() + from.line + 1,
                             document.lines.begin() + to.line + 1);
        document.ends.erase(document.ends.begin() + from.line + 1,
                            document.ends.begin() + to.line + 1);
        anchor = position = from;
    }
    bool removeSelection()
    {
        if (anchor == position)
            return false;
        remove(std::min(anchor, position), std::max(anchor, position));
        return true;
    }

    void insert(const QString& text)
    {
        document.lines[position.line].insert(position.column, text);
        position.column += text.size();
        anchor = position;
    }
    void split(const QString& lineEnd)
    {
        const std::size_t line = position.line;
        const QString rest = document.lines[line].mid(position.column);
        document.lines[line].truncate(position.column);
        document.lines.insert(document.lines.begin() + line + 1, rest);
        document.ends.insert(document.ends.begin() + line, lineEnd);
        anchor = position = {line + 1, 0};
    }

    void paste(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                continue; // the LF that follows is the break
            if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
                split(document.ends[position.line]);
            else if (c == QChar::LineSeparator)
                split(Lf);
            else
                insert(c == QChar(0xFDD0) || c == QChar(0xFDD1) ? QString(QChar(0xFFFD))
                                                                : QString(c));
        }
    }

    QString selectedText() const
    {
        const Place from = std::min(anchor, position);
        const Place to = std::max(anchor, position);
        QString text;
        for (Place p = from; p != to; p = forth(p)) {
            if (p.column == document.lines[p.line].size())
                text.append(u'\n');
            else
                text.append(document.lines[p.line][p.column]);
        }
        return text;
    }
};

struct Plan {
    QByteArray document;
    QString clipboard;
    std::vector<Action> actions;
};

QString escaped(const QByteArray& bytes)
{
    QString text;
    for (const char b : bytes) {
        if (b == '\r')
            text += QStringLiteral("\\r");
        else if (b == '\n')
            text += QStringLiteral("\\n");
        else if (b >= 0x20 && b < 0x7F)
            text += QChar(b);
        else
            text += QStringLiteral("\\x%1").arg(uchar(b), 2, 16, QChar(u'0'));
    }
    // A run of one byte is written once, with its length.
    static const QRegularExpression run(QStringLiteral("(.)\\1{15,}"));
    QString shortened;
    qsizetype from = 0;
    for (auto match = run.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        shortened += text.mid(from, m.capturedStart() - from) +
                     QStringLiteral("%1{%2}").arg(m.captured(1)).arg(m.capturedLength());
        from = m.capturedEnd();
    }
    return u'"' + shortened + text.mid(from) + u'"';
}

QString escaped(const QString& text)
{
    return escaped(DocumentCodePage::fromEditorText(text));
}

// One of the two settings: the lengths given to the editor, and the length of
// the long lines its documents are made with.
struct Setting {
    const char* name;
    qsizetype longest;
    qsizetype piece;
};

void PrintTo(const Setting& s, std::ostream* os)
{
    *os << s.name;
}

Plan planFor(std::uint64_t seed, const Setting& setting)
{
    std::mt19937_64 random(seed);
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    Plan plan;
    const char documentBytes[] = {'a', 'b', '\xE9', '\xA0', '\x80', ' ', '\r', '\n', '\r', '\n'};
    for (std::size_t n = below(25); n > 0; --n)
        plan.document.append(documentBytes[below(std::size(documentBytes))]);
    // Most documents have a line about as long as a paragraph may be, so
    // that a few keys take it over; a few have one of several pieces.
    if (below(4) != 0) {
        const qsizetype around = below(5) == 0 ? 3 * setting.longest : setting.longest;
        const qsizetype length = around - 4 + qsizetype(below(9));
        const char letter = below(3) == 0 ? ' ' : 'a';
        QByteArray line(length, 'b');
        for (qsizetype i = 0; i < length; i += 1 + qsizetype(below(std::size_t(setting.piece))))
            line[i] = letter;
        plan.document.insert(qsizetype(below(std::size_t(plan.document.size()) + 1)), line);
    }
    const QString clipboards[] = {
        QString(),
        QStringLiteral("a\nb"),
        QStringLiteral("b\r\na\r"),
        QStringLiteral("\rb"),
        QStringLiteral("a") + QChar(QChar::LineSeparator) + u'b',
        QStringLiteral("a") + QChar(0xFDD0) + u'\n' + QChar(0xFDD1),
        QStringLiteral("\u00A0\u65E5") + QChar(QChar::ParagraphSeparator),
        QString(setting.longest + 1, u'b'),
    };
    plan.clipboard = clipboards[below(std::size(clipboards))];

    // Weighted as a user types: mostly letters and moves, then line breaks
    // and removals, then the clipboard, undo and the mouse.
    const std::pair<Key, int> weights[] = {
        {Key::Type, 15},       {Key::Commit, 3},        {Key::Enter, 7},
        {Key::ShiftEnter, 4},  {Key::Backspace, 7},     {Key::Delete, 7},
        {Key::Left, 5},        {Key::Right, 5},         {Key::Up, 3},
        {Key::Down, 3},        {Key::ShiftLeft, 5},     {Key::ShiftRight, 5},
        {Key::ShiftUp, 2},     {Key::ShiftDown, 2},     {Key::Home, 2},
        {Key::End, 2},         {Key::ShiftHome, 2},     {Key::ShiftEnd, 2},
        {Key::CtrlHome, 2},    {Key::CtrlEnd, 2},       {Key::Cut, 3},
        {Key::Copy, 3},        {Key::Paste, 4},         {Key::Undo, 5},
        {Key::Redo, 3},        {Key::MenuCut, 1},       {Key::MenuDelete, 1},
        {Key::Tab, 2},         {Key::CtrlBackspace, 3}, {Key::CtrlDelete, 3},
        {Key::DoubleClick, 2}, {Key::ShiftClick, 2},
    };
    int total = 0;
    for (const auto& [key, weight] : weights)
        total += weight;
    for (std::size_t n = 1 + below(30); n > 0; --n) {
        int pick = int(below(std::size_t(total)));
        for (const auto& [key, weight] : weights) {
            if ((pick -= weight) >= 0)
                continue;
            Action action{key, {}, {}};
            if (key == Key::Type || key == Key::Commit)
                action.text = Letters[below(std::size(Letters))];
            if (key == Key::ShiftClick)
                action.at = QPoint(int(below(1000)), int(below(1000)));
            plan.actions.push_back(action);
            break;
        }
    }
    return plan;
}

class EditorModelTest : public WindowFixture, public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        const Setting& setting = GetParam();
        if (setting.longest == LongLines::DefaultLongest) {
            // A Charger enables Enregistrer, which then writes to this file.
            document = path(QStringLiteral("modele.sec"));
            writeBytes(document, securedBytes("a\rb\nc\r\n"));
            ModalDriver driver;
            driver.then(ModalDriver::chooseFile(document));
            entry("mnucharg")->trigger();
            ASSERT_EQ(driver.problems(), QString());
            edited = control<DocumentEditor>("Text1");
        } else {
            own = std::make_unique<DocumentEditor>(nullptr,
                                                   LongLines(setting.longest, setting.piece));
            own->resize(400, 300);
            own->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(own.get()));
            edited = own.get();
        }
    }

    DocumentEditor* editor() const { return edited; }
    QByteArray editorBytes() const
    {
        return DocumentCodePage::fromEditorText(editor()->documentText());
    }

    // The cursor as a screen reader reads it: offsets of the characters alone.
    void readCursor(Model& model) const
    {
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(editor())->textInterface();
        const int position = text->cursorPosition();
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        model.position = model.placeAt(position);
        model.anchor =
            start == end ? model.position : model.placeAt(position == start ? end : start);
    }

    // What is wrong with the paragraphs: one longer than the editor's length,
    // or an empty one that is no empty line of the text (a piece left empty).
    QString paragraphFaults(const Document& model) const
    {
        int emptyParagraphs = 0;
        for (QTextBlock block = editor()->document()->begin(); block.isValid();
             block = block.next()) {
            if (block.length() - 1 > GetParam().longest)
                return QStringLiteral("paragraph %1 holds %2 characters")
                    .arg(block.blockNumber())
                    .arg(block.length() - 1);
            emptyParagraphs += block.length() == 1 ? 1 : 0;
        }
        int emptyLines = 0;
        for (const QString& line : model.lines)
            emptyLines += line.isEmpty() ? 1 : 0;
        if (emptyParagraphs != emptyLines)
            return QStringLiteral("%1 empty paragraphs for %2 empty lines")
                .arg(emptyParagraphs)
                .arg(emptyLines);
        if (editor()->blockCount() < int(model.lines.size()))
            return QStringLiteral("%1 paragraphs for %2 lines")
                .arg(editor()->blockCount())
                .arg(model.lines.size());
        return QString();
    }

    // Types the plan into the editor; what went wrong first, or nothing.
    std::optional<QString> run(const Plan& plan)
    {
        Model model;
        model.document = Document::read(plan.document);
        model.clipboard = plan.clipboard;
        QApplication::clipboard()->setText(plan.clipboard);
        // As Charger and Ouvrir show a document.
        editor()->setDocumentText(DocumentCodePage::toEditorText(plan.document));
        editor()->setFocus();
        QTextDocument* text = editor()->document();
        if (editorBytes() != plan.document)
            return QStringLiteral("shown as %1").arg(escaped(editorBytes()));
        std::vector<Document> undoStarts;
        std::vector<Document> redoStates;
        // Each new undo step the text document makes; one that adds to the
        // last step is not counted.
        int newSteps = 0;
        const QMetaObject::Connection counting = QObject::connect(
            text, &QTextDocument::undoCommandAdded, editor(), [&newSteps] { ++newSteps; });
        const auto stopCounting = qScopeGuard([&] { QObject::disconnect(counting); });

        for (std::size_t step = 0; step < plan.actions.size(); ++step) {
            const Action& action = plan.actions[step];
            readCursor(model);
            newSteps = 0;
            const Document before = model.document;
            const qsizetype sizeBefore = before.size();

            EditorKeys::press(editor(), action);

            const auto failure = [&](const QString& what) {
                return QStringLiteral("after key %1 (%2): %3")
                    .arg(step + 1)
                    .arg(EditorKeys::nameOf(action), what);
            };
            // A word removal takes what the editor found to be the word; the
            // model checks it took something, right next to the cursor.
            const qsizetype taken =
                sizeBefore - Document::fromEditorText(editor()->documentText()).size();
            if ((action.key == Key::CtrlBackspace || action.key == Key::CtrlDelete) &&
                !model.hasSelection() && taken < 1 &&
                model.position != (action.key == Key::CtrlBackspace ? Place{} : model.end()))
                return failure(QStringLiteral("took nothing"));
            if (action.key == Key::Undo) {
                if (!undoStarts.empty()) {
                    redoStates.push_back(model.document);
                    model.document = undoStarts.back();
                    undoStarts.pop_back();
                }
            } else if (action.key == Key::Redo) {
                if (!redoStates.empty()) {
                    undoStarts.push_back(model.document);
                    model.document = redoStates.back();
                    redoStates.pop_back();
                }
            } else if (model.edit(action, taken)) {
                // How the text document groups edits into undo steps is its
                // own: it runs typed letters together. What one undo takes
                // back is checked, and one key is never more than one step.
                if (newSteps > 1)
                    return failure(QStringLiteral("%1 undo steps for one key").arg(newSteps));
                if (newSteps == 1)
                    undoStarts.push_back(before);
                else if (model.document != before && undoStarts.empty())
                    return failure(QStringLiteral("an edit that undo cannot take back"));
                if (newSteps == 1 || !text->isRedoAvailable())
                    redoStates.clear();
            }
            if (text->isUndoAvailable() != !undoStarts.empty() ||
                text->isRedoAvailable() != !redoStates.empty())
                return failure(QStringLiteral("undo %1 and redo %2, expected %3 and %4")
                                   .arg(text->isUndoAvailable())
                                   .arg(text->isRedoAvailable())
                                   .arg(!undoStarts.empty())
                                   .arg(!redoStates.empty()));
            const QByteArray written = editorBytes();
            if (written != model.document.bytes())
                return failure(QStringLiteral("wrote %1, expected %2")
                                   .arg(escaped(written), escaped(model.document.bytes())));
            const QString paragraphs = paragraphFaults(model.document);
            if (!paragraphs.isEmpty())
                return failure(paragraphs);
        }

        if (own == nullptr) {
            if (const std::optional<QString> saved = saveAndCheck(model.document))
                return saved;
        }

        // Undo to the end gives the text loaded back, redo to the end the
        // text of the last edit not undone.
        const QByteArray typed = (redoStates.empty() ? model.document : redoStates.front()).bytes();
        for (int n = 0; text->isUndoAvailable() && n < 1000; ++n) {
            QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
            const QString paragraphs =
                paragraphFaults(Document::fromEditorText(editor()->documentText()));
            if (!paragraphs.isEmpty())
                return QStringLiteral("undo %1 to the end: %2").arg(n + 1).arg(paragraphs);
        }
        if (editorBytes() != plan.document)
            return QStringLiteral("undone to the end: %1, loaded %2")
                .arg(escaped(editorBytes()), escaped(plan.document));
        for (int n = 0; text->isRedoAvailable() && n < 1000; ++n)
            QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        if (editorBytes() != typed)
            return QStringLiteral("redone to the end: %1, expected %2")
                .arg(escaped(editorBytes()), escaped(typed));
        return std::nullopt;
    }

    // The bytes go to the disk as Enregistrer writes them, once the user has
    // said Oui to the question about the characters the code page lacks (日
    // among the letters, and any a shrunk clipboard holds).
    std::optional<QString> saveAndCheck(const Document& model)
    {
        ModalDriver driver;
        const bool loses = DocumentCodePage::unkeptCharacters(window->editorText()).count > 0;
        if (loses)
            driver.then(ModalDriver::click(QMessageBox::Yes));
        entry("mnuenr")->trigger();
        if (!driver.problems().isEmpty())
            return QStringLiteral("Enregistrer: ") + driver.problems();
        if (!driver.finished())
            return QStringLiteral("Enregistrer did not ask before writing 日 as \"?\"");
        const QByteArray saved = readBytes(document);
        if (saved != securedBytes(model.bytes()))
            return QStringLiteral("Enregistrer wrote %1 scrambled, expected %2")
                .arg(escaped(Module1::CryptText(saved.chopped(2))), escaped(model.bytes()));
        return std::nullopt;
    }

    // The shortest plan found that still fails: whole runs of keys left out,
    // then single keys, then bytes of the document and the clipboard.
    Plan shrink(Plan plan)
    {
        int runs = 0;
        const auto fails = [&](const Plan& candidate) {
            return ++runs < 3000 && run(candidate).has_value();
        };
        for (bool shorter = true; shorter;) {
            shorter = false;
            for (std::size_t chunk = std::max<std::size_t>(plan.actions.size() / 2, 1); chunk > 0;
                 chunk /= 2) {
                for (std::size_t at = 0; at + chunk <= plan.actions.size();) {
                    Plan candidate = plan;
                    candidate.actions.erase(candidate.actions.begin() + at,
                                            candidate.actions.begin() + at + chunk);
                    if (fails(candidate)) {
                        plan = candidate;
                        shorter = true;
                    } else {
                        ++at;
                    }
                }
            }
            for (qsizetype chunk = std::max<qsizetype>(plan.document.size() / 2, 1); chunk > 0;
                 chunk /= 2) {
                for (qsizetype at = 0; at + chunk <= plan.document.size();) {
                    Plan candidate = plan;
                    candidate.document.remove(at, chunk);
                    if (fails(candidate)) {
                        plan = candidate;
                        shorter = true;
                    } else {
                        ++at;
                    }
                }
            }
            if (!plan.clipboard.isEmpty()) {
                Plan candidate = plan;
                candidate.clipboard.clear();
                if (fails(candidate)) {
                    plan = candidate;
                    shorter = true;
                }
            }
        }
        return plan;
    }

    QString document;
    DocumentEditor* edited = nullptr;
    std::unique_ptr<DocumentEditor> own;
};

std::uint64_t firstSeed()
{
    bool ok = false;
    const qulonglong seed = qEnvironmentVariable("CLORVANE_EDITOR_MODEL_SEED").toULongLong(&ok);
    return ok ? seed : std::random_device{}();
}

qint64 budgetMs()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("CLORVANE_EDITOR_MODEL_SECONDS").toDouble(&ok);
    return qint64((ok && seconds > 0 ? seconds : 3.0) * 1000);
}

TEST_P(EditorModelTest, RandomKeysWriteWhatTheModelOfLinesAndLineEndsExpects)
{
    const std::uint64_t first = firstSeed();
    const qint64 budget = budgetMs();
    QElapsedTimer elapsed;
    elapsed.start();
    std::uint64_t sequences = 0;
    std::size_t keys = 0;
    for (std::uint64_t seed = first; sequences == 0 || elapsed.elapsed() < budget; ++seed) {
        const Plan plan = planFor(seed, GetParam());
        ++sequences;
        keys += plan.actions.size();
        if (!run(plan))
            continue;
        const Plan shortest = shrink(plan);
        FAIL() << "seed " << seed << " (rerun with CLORVANE_EDITOR_MODEL_SEED=" << seed
               << ")\n  document:  " << escaped(shortest.document).toStdString()
               << "\n  clipboard: " << escaped(shortest.clipboard).toStdString()
               << "\n  keys:      " << EditorKeys::namesOf(shortest.actions).toStdString() << "\n  "
               << run(shortest).value_or(QStringLiteral("passes now")).toStdString();
    }
    std::cout << sequences << " sequences, " << keys << " keys, first seed " << first << '\n';
}

INSTANTIATE_TEST_SUITE_P(Settings, EditorModelTest,
                         ::testing::Values(Setting{"AsShipped", LongLines::DefaultLongest,
                                                   LongLines::DefaultPiece},
                                           Setting{"TinyPieces", 8, 4}),
                         CaseName());

} // namespace
