// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/DocumentTextReader.h"

#include <QTextDocument>
// Qt's document model: the one header of its private API this program uses,
// for the runs of text a document is made of. Building against it ties the
// program to the Qt release it is built with (the package says so).
#include <QtGui/private/qtextdocument_p.h>

#include <algorithm>

struct DocumentTextReader::Walk {
    const QTextDocument& document;
    const int revision;
    // The characters every run points into, held for the walk.
    const QString buffer;
    QTextDocumentPrivate::FragmentIterator run;
    const QTextDocumentPrivate::FragmentIterator end;
    // How far into `run` the next character is.
    int offset = 0;
};

DocumentTextReader::DocumentTextReader(const QTextDocument& document)
{
    const QTextDocumentPrivate* model = QTextDocumentPrivate::get(&document);
    m_walk.reset(
        new Walk{document, document.revision(), model->buffer(), model->begin(), model->end()});
}

DocumentTextReader::~DocumentTextReader() = default;

void DocumentTextReader::take(int count, QString& text)
{
    Walk& walk = *m_walk;
    Q_ASSERT(walk.document.revision() == walk.revision);
    text.resize(0);
    text.reserve(count);
    while (count > 0 && walk.run != walk.end) {
        const QTextFragmentData* run = walk.run.value();
        const int length = static_cast<int>(run->size_array[0]);
        const int taken = std::min(count, length - walk.offset);
        text += QStringView(walk.buffer).sliced(run->stringPosition + walk.offset, taken);
        walk.offset += taken;
        count -= taken;
        if (walk.offset == length) {
            ++walk.run;
            walk.offset = 0;
        }
    }
}
