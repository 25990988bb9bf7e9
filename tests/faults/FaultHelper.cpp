// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"
#include "DocumentCommands.h"
#include "DocumentState.h"
#include "FakeDocumentWindow.h"
#include "FileReplace.h"
#include "PasswordStore.h"
#include "SavePanelCommands.h"
#include "UserDialogs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>

// A process the fault tests can kill or run side by side with another: it saves
// documents or records store entries through the real code, saying on stdout
// what it has started and finished. Modes:
//   save-loop DOC TEXT_A TEXT_B      saves the two texts over DOC in turn, forever
//   save-once DOC TEXT               waits for a line on stdin, then saves TEXT
//                                    over DOC once (a message goes to stderr)
//   store-loop STORE PREFIX          records PREFIX0, PREFIX1, ... forever
//   store-batch STORE PREFIX N EVERY waits for a line on stdin, then records N
//                                    entries, every EVERY-th with a password
//   store-read STORE DOC             reads DOC's entry once, says "entry" or "none"
//   protected-save DIR NAME TEXT STORE PASSWORD
//                                    saves TEXT from the save panel as NAME in
//                                    DIR with PASSWORD, recorded in STORE
// Exit status: 0 done, 1 a save or write failed, 2 misuse.
namespace {

// The user of a process that nobody watches: any message means a failure.
class FailingDialogs : public UserDialogs {
public:
    Answer messageBox(const QString& prompt, Buttons, Icon) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(prompt));
        std::exit(1);
    }
    PromptResult inputPrompt(const QString& prompt, Echo) override
    {
        std::fprintf(stderr, "unexpected prompt: %s\n", qPrintable(prompt));
        std::exit(1);
    }
    void pumpEvents() override {}
};

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(2);
    return file.readAll();
}

qint64 nowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Enregistrer over `document`, as the window's commands do it.
struct Saver {
    explicit Saver(const QString& document)
        : store(document + QStringLiteral(".unused-store.ini"))
    {
        window.setTitle(document);
    }
    FakeDocumentWindow window;
    FailingDialogs dialogs;
    PasswordStore store;
    DocumentState state;
    DocumentCommands commands{state, window, dialogs, store};
};

int saveLoop(const QString& document, const QString& textA, const QString& textB)
{
    const QString editorTexts[2] = {DocumentCodePage::toEditorText(readFile(textA)),
                                    DocumentCodePage::toEditorText(readFile(textB))};
    Saver saver(document);
    for (unsigned n = 0;; ++n) {
        const QByteArray which = n % 2 == 0 ? "A" : "B";
        saver.window.text = editorTexts[n % 2];
        say("saving " + which);
        saver.commands.save();
        say("saved " + which);
    }
}

int saveOnce(const QString& document, const QString& text)
{
    Saver saver(document);
    saver.window.text = DocumentCodePage::toEditorText(readFile(text));
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    saver.commands.save();
    say("saved");
    return 0;
}

int storeLoop(const QString& storePath, const QString& prefix)
{
    PasswordStore store(storePath);
    for (int n = 0;; ++n) {
        const QString key = prefix + QString::number(n);
        if (!store.write(key, QString()).ok)
            return 1;
        say(key.toUtf8());
    }
}

int storeBatch(const QString& storePath, const QString& prefix, int count, int every)
{
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    PasswordStore store(storePath);
    say("start " + QByteArray::number(nowMicroseconds()));
    for (int n = 0; n < count; ++n) {
        const QString key = prefix + QString::number(n);
        const QString password = n % every == 0 ? QStringLiteral("pw-") + key : QString();
        if (!store.write(key, password).ok) {
            std::fprintf(stderr, "could not record %s\n", qPrintable(key));
            return 1;
        }
    }
    say("end " + QByteArray::number(nowMicroseconds()));
    return 0;
}

int storeRead(const QString& storePath, const QString& documentPath)
{
    const PasswordStore::Value value = PasswordStore(storePath).read(documentPath);
    if (!value.ok)
        return 1;
    say(value.verifier.isEmpty() ? "none" : "entry");
    return 0;
}

// The user of the save panel: Oui to a password, then `password` twice; any
// other message means a failure.
class PasswordDialogs : public FailingDialogs {
public:
    explicit PasswordDialogs(QString password)
        : m_password(std::move(password))
    {
    }
    Answer messageBox(const QString& prompt, Buttons buttons, Icon icon) override
    {
        if (buttons == Buttons::YesNoCancel)
            return Answer::Yes;
        return FailingDialogs::messageBox(prompt, buttons, icon);
    }
    PromptResult inputPrompt(const QString&, Echo) override { return {true, m_password}; }

private:
    QString m_password;
};

int protectedSave(const QString& directory, const QString& name, const QString& text,
                  const QString& storePath, const QString& password)
{
    FakeDocumentWindow window;
    window.directory = directory;
    window.name = name;
    window.text = DocumentCodePage::toEditorText(readFile(text));
    PasswordDialogs dialogs(password);
    PasswordStore store(storePath);
    DocumentState state;
    SavePanelCommands panel(state, window, dialogs, store);
    panel.panelSave();
    say("saved");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does.
    FileReplace::ignoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("save-loop"))
        return saveLoop(args[1], args[2], args[3]);
    if (args.size() == 3 && args[0] == QLatin1String("save-once"))
        return saveOnce(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("store-loop"))
        return storeLoop(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("store-read"))
        return storeRead(args[1], args[2]);
    if (args.size() == 6 && args[0] == QLatin1String("protected-save"))
        return protectedSave(args[1], args[2], args[3], args[4], args[5]);
    if (args.size() == 5 && args[0] == QLatin1String("store-batch"))
        return storeBatch(args[1], args[2], args[3].toInt(), qMax(1, args[4].toInt()));
    return 2;
}
