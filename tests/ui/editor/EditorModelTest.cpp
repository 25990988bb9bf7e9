// SPDX-License-Identifier: GPL-3.0-or-later
// Random key sequences typed into the real editor, each checked after every
// key against a small model of lines and line ends of the test's own; a
// sequence that fails is cut down to its shortest failing form and printed
// with its seed. CLORVANE_EDITOR_MODEL_SECONDS sets how long it runs (3 s
// unless set), CLORVANE_EDITOR_MODEL_SEED the first seed.
#include "DocumentCodePage.h"
#include "EditorKeys.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTextBlock>

#include <optional>
#include <random>
#include <vector>

namespace {

using EditorKeys::Action;
using EditorKeys::Key;

// The characters the test types and pastes, with the byte each one is in a
// document; a character the code page lacks is saved as "?".
struct Letter {
    char16_t character;
    char byte;
};
constexpr Letter Letters[] = {
    {u'a', 'a'},         {u'b', 'b'},         {u' ', ' '},         {u'?', '?'},
    {u'\u00E9', '\xE9'}, {u'\u00A0', '\xA0'}, {u'\u20AC', '\x80'}, {u'\u0152', '\x8C'},
    {u'\u00FF', '\xFF'}, {u'\u65E5', '?'},
};

char byteOf(QChar c)
{
    if (c == QChar(0xFDD0) || c == QChar(0xFDD1))
        return '?';
    for (const Letter& letter : Letters)
        if (letter.character == c.unicode())
            return letter.byte;
    ADD_FAILURE() << "no byte for U+" << std::hex << int(c.unicode());
    return '?';
}

QChar characterOf(char byte)
{
    for (const Letter& letter : Letters)
        if (letter.byte == byte)
            return QChar(letter.character);
    ADD_FAILURE() << "no character for byte " << int(byte);
    return u'?';
}

const QByteArray CrLf = "\r\n";
const QByteArray Lf = "\n";

// A document as the test sees it: its lines, each with the bytes of its line
// end. The last line's end is never written: it is what Enter types there.
struct Document {
    std::vector<QByteArray> lines;
    std::vector<QByteArray> ends;

    bool operator==(const Document&) const = default;

    // CR LF is one line end, a CR or an LF alone another; the last line
    // types the line end of the line before it, or CR LF.
    static Document read(const QByteArray& bytes)
    {
        Document document;
        QByteArray line;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char b = bytes[i];
            if (b != '\r' && b != '\n') {
                line.append(b);
                continue;
            }
            const bool crLf = b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
            document.lines.push_back(line);
            document.ends.push_back(crLf ? CrLf : QByteArray(1, b));
            i += crLf ? 1 : 0;
            line.clear();
        }
        document.lines.push_back(line);
        document.ends.push_back(document.ends.empty() ? CrLf : document.ends.back());
        return document;
    }

    QByteArray bytes() const
    {
        QByteArray bytes;
        for (std::size_t i = 0; i < lines.size(); ++i)
            bytes += i + 1 < lines.size() ? lines[i] + ends[i] : lines[i];
        return bytes;
    }
};

struct Place {
    std::size_t line = 0;
    qsizetype column = 0;
    auto operator<=>(const Place&) const = default;
};

// The editing a user expects, on bytes: a removal takes away what it covers,
// a line break goes in where the cursor is and the line after it keeps the
// line end, Enter types the line end of its line, Shift+Enter an LF, and a
// replacement is a removal and then the insertion.
class Model {
public:
    Document document;
    Place anchor;
    Place position;
    QString clipboard;

    // Applies an edit key; false for a key that does not edit.
    bool edit(const Action& action)
    {
        switch (action.key) {
        case Key::Type:
        case Key::Commit:
            removeSelection();
            insert(QByteArray(1, byteOf(action.character)));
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

private:
    Place end() const { return {document.lines.size() - 1, document.lines.back().size()}; }
    Place before(Place p) const
    {
        if (p.column > 0)
            return {p.line, p.column - 1};
        return {p.line - 1, document.lines[p.line - 1].size()};
    }
    Place after(Place p) const
    {
        if (p.column < document.lines[p.line].size())
            return {p.line, p.column + 1};
        return {p.line + 1, 0};
    }

    void remove(Place from, Place to)
    {
        QByteArray& first = document.lines[from.line];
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

    void insert(const QByteArray& bytes)
    {
        document.lines[position.line].insert(position.column, bytes);
        position.column += bytes.size();
        anchor = position;
    }
    void split(const QByteArray& lineEnd)
    {
        const std::size_t line = position.line;
        const QByteArray rest = document.lines[line].mid(position.column);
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
                insert(QByteArray(1, byteOf(c)));
        }
    }

    QString selectedText() const
    {
        const Place from = std::min(anchor, position);
        const Place to = std::max(anchor, position);
        QString text;
        for (Place p = from; p != to; p = after(p)) {
            if (p.column == document.lines[p.line].size())
                text.append(u'\n');
            else
                text.append(characterOf(document.lines[p.line][p.column]));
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
    return u'"' + text + u'"';
}

QString escaped(const QString& text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    return u'"' + shown + u'"';
}

Plan planFor(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    Plan plan;
    const char documentBytes[] = {'a', 'b', '\xE9', '\xA0', '\x80', ' ', '\r', '\n', '\r', '\n'};
    for (std::size_t n = below(25); n > 0; --n)
        plan.document.append(documentBytes[below(std::size(documentBytes))]);
    const QString clipboards[] = {
        QString(),
        QStringLiteral("a\nb"),
        QStringLiteral("b\r\na\r"),
        QStringLiteral("\rb"),
        QStringLiteral("a") + QChar(QChar::LineSeparator) + u'b',
        QStringLiteral("a") + QChar(0xFDD0) + u'\n' + QChar(0xFDD1),
        QStringLiteral("\u00A0\u65E5") + QChar(QChar::ParagraphSeparator),
    };
    plan.clipboard = clipboards[below(std::size(clipboards))];

    // Weighted as a user types: mostly letters and moves, then line breaks
    // and removals, then the clipboard and undo.
    const std::pair<Key, int> weights[] = {
        {Key::Type, 15},     {Key::Commit, 3},    {Key::Enter, 7},      {Key::ShiftEnter, 5},
        {Key::Backspace, 7}, {Key::Delete, 7},    {Key::Left, 5},       {Key::Right, 5},
        {Key::Up, 3},        {Key::Down, 3},      {Key::ShiftLeft, 5},  {Key::ShiftRight, 5},
        {Key::ShiftUp, 2},   {Key::ShiftDown, 2}, {Key::Home, 2},       {Key::End, 2},
        {Key::ShiftHome, 2}, {Key::ShiftEnd, 2},  {Key::CtrlHome, 2},   {Key::CtrlEnd, 2},
        {Key::Cut, 3},       {Key::Copy, 3},      {Key::Paste, 4},      {Key::Undo, 4},
        {Key::Redo, 3},      {Key::MenuCut, 1},   {Key::MenuDelete, 1},
    };
    int total = 0;
    for (const auto& [key, weight] : weights)
        total += weight;
    for (std::size_t n = 1 + below(30); n > 0; --n) {
        int pick = int(below(std::size_t(total)));
        for (const auto& [key, weight] : weights) {
            if ((pick -= weight) >= 0)
                continue;
            Action action{key, {}};
            if (key == Key::Type || key == Key::Commit)
                action.character = QChar(Letters[below(std::size(Letters))].character);
            plan.actions.push_back(action);
            break;
        }
    }
    return plan;
}

class EditorModelTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A Charger enables Enregistrer, which then writes to this file.
        document = path(QStringLiteral("modele.sec"));
        writeBytes(document, securedBytes("a\rb\nc\r\n"));
        ModalDriver driver;
        driver.then(ModalDriver::chooseFile(document));
        entry("mnucharg")->trigger();
        ASSERT_EQ(driver.problems(), QString());
    }

    QPlainTextEdit* editor() const { return control<QPlainTextEdit>("Text1"); }

    Place placeOf(int position) const
    {
        const QTextBlock block = editor()->document()->findBlock(position);
        return {std::size_t(block.blockNumber()), position - block.position()};
    }

    // Types the plan into the editor; what went wrong first, or nothing.
    std::optional<QString> run(const Plan& plan)
    {
        Model model;
        model.document = Document::read(plan.document);
        model.clipboard = plan.clipboard;
        QApplication::clipboard()->setText(plan.clipboard);
        // As Charger and Ouvrir show a document.
        window->setEditorText(DocumentCodePage::toEditorText(plan.document));
        QTextDocument* text = editor()->document();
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
            const QTextCursor cursor = editor()->textCursor();
            model.anchor = placeOf(cursor.anchor());
            model.position = placeOf(cursor.position());
            newSteps = 0;
            const Document before = model.document;

            EditorKeys::press(editor(), action);

            const auto failure = [&](const QString& what) {
                return QStringLiteral("after key %1 (%2): %3")
                    .arg(step + 1)
                    .arg(EditorKeys::nameOf(action), what);
            };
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
            } else if (model.edit(action)) {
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
            const QByteArray written = DocumentCodePage::fromEditorText(window->editorText());
            if (written != model.document.bytes())
                return failure(QStringLiteral("wrote %1, expected %2")
                                   .arg(escaped(written), escaped(model.document.bytes())));
            if (editor()->blockCount() != int(model.document.lines.size()))
                return failure(QStringLiteral("%1 lines shown, %2 expected")
                                   .arg(editor()->blockCount())
                                   .arg(model.document.lines.size()));
        }

        // The bytes go to the disk as Enregistrer writes them, once the user
        // has said Oui to the question about the characters the code page
        // lacks (日 among the letters, and any a shrunk clipboard holds).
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
        if (saved != securedBytes(model.document.bytes()))
            return QStringLiteral("Enregistrer wrote %1 scrambled, expected %2")
                .arg(escaped(Module1::CryptText(saved.chopped(2))),
                     escaped(model.document.bytes()));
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
            for (qsizetype at = 0; at < plan.document.size();) {
                Plan candidate = plan;
                candidate.document.remove(at, 1);
                if (fails(candidate)) {
                    plan = candidate;
                    shorter = true;
                } else {
                    ++at;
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

TEST_F(EditorModelTest, RandomKeysWriteWhatTheModelOfLinesAndLineEndsExpects)
{
    const std::uint64_t first = firstSeed();
    const qint64 budget = budgetMs();
    QElapsedTimer elapsed;
    elapsed.start();
    std::uint64_t sequences = 0;
    std::size_t keys = 0;
    for (std::uint64_t seed = first; sequences == 0 || elapsed.elapsed() < budget; ++seed) {
        const Plan plan = planFor(seed);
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

} // namespace
