// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentFiles.h"

#include "FileReplace.h"
#include "Module1.h"
#include "PieceHandoff.h"
#include "RegularFile.h"

#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace DocumentFiles {
namespace {

enum class Unscramble { No, Yes };

// One buffer sized from the file's length, unscrambled chunk by chunk as it
// arrives, while the chunk is still in the cache the read just filled: the
// document is never held twice and its bytes go through memory once. Every
// chunk but the last is unscrambled up to a whole number of the scrambler's
// periods, so that the next one starts where the pad starts.
ReadResult readWhole(const QString& path, Unscramble unscramble, const ReadProgress& told = {})
{
    qint64 unscrambled = 0;
    const auto unscrambleUpTo = [&unscrambled](QByteArray& bytes, qint64 end) {
        if (end > unscrambled)
            Module1::CryptText(bytes.data() + unscrambled,
                               static_cast<std::size_t>(end - unscrambled));
        unscrambled = end;
    };
    RegularFile::Progress progress;
    if (unscramble == Unscramble::Yes || told)
        progress = [&](QByteArray& bytes, qint64 filled) {
            if (unscramble == Unscramble::Yes)
                unscrambleUpTo(bytes, filled - filled % Module1::P);
            return !told || told(filled, bytes.size());
        };
    ReadResult result = RegularFile::readWhole(path, RegularFile::MaxDocumentSize, progress);
    if (result.ok && unscramble == Unscramble::Yes)
        unscrambleUpTo(result.bytes, result.bytes.size());
    return result;
}

// The last two bytes of an unscrambled read, scrambled back: the file's stored
// line end as it is on disk.
QByteArray storedLineEnd(const QByteArray& unscrambled)
{
    QByteArray lineEnd = unscrambled.right(2);
    const auto first = static_cast<std::size_t>(unscrambled.size() - 2);
    for (std::size_t i = 0; i < 2; ++i)
        lineEnd[i] = static_cast<char>(lineEnd[i] ^ Module1::padByte(first + i));
    return lineEnd;
}

// A secured document made from an editor text while it is written. A source
// that gives up stops it with ECANCELED, a want of memory with ENOMEM.
class SecuredText {
public:
    SecuredText(const EditorTextSource& text, QByteArrayView lineEnd,
                const AcceptUnkept& acceptUnkept, qsizetype chunk)
        : m_text(text)
        , m_lineEnd(lineEnd)
        , m_acceptUnkept(acceptUnkept)
        , m_chunk(std::max<qsizetype>(chunk, 1))
    {
    }

    bool produce(FileReplace::Sink& sink)
    {
        bool sinkFailed = false;
        try {
            if (produceOrThrow(sink, sinkFailed))
                return true;
            if (!sinkFailed)
                errno = ECANCELED;
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
        }
        return false;
    }

    bool accept()
    {
        if (!m_produced && !countOnly())
            return false;
        return m_encoder.unkept().count == 0 || m_acceptUnkept(m_encoder.unkept());
    }

private:
    // Each piece is encoded in slices of at most half a chunk of characters,
    // so that the buffer never grows past two chunks.
    qsizetype sliceLength() const { return std::max<qsizetype>(m_chunk / 2, 2); }

    template <typename Slice> bool eachSliceOf(QStringView piece, Slice slice) const
    {
        const qsizetype most = sliceLength();
        for (qsizetype at = 0; at < piece.size(); at += most) {
            if (!slice(piece.sliced(at, std::min(most, piece.size() - at))))
                return false;
        }
        return true;
    }

    // The encoded bytes waiting for their chunk to fill, scrambled at their
    // place in the document as each chunk goes to the sink.
    struct Chunks {
        FileReplace::Sink& sink;
        QByteArray buffer;
        qint64 offset = 0;

        bool flush()
        {
            Module1::CryptText(buffer.data(), static_cast<std::size_t>(buffer.size()),
                               static_cast<std::size_t>(offset));
            offset += buffer.size();
            const bool written = sink.write(buffer);
            buffer.resize(0);
            return written;
        }
    };

    // How the encoding and writing ended.
    struct WriterEnd {
        bool sinkFailed = false;
        int errorNumber = 0;
        bool outOfMemory = false;
    };

    // Encodes one piece into `chunks`, writing each chunk as it fills; false,
    // with the system's reason kept, when the sink failed.
    bool writePiece(QStringView piece, Chunks& chunks, WriterEnd& end)
    {
        const bool written = eachSliceOf(piece, [&](QStringView slice) {
            m_encoder.encode(slice, chunks.buffer);
            return chunks.buffer.size() < m_chunk || chunks.flush();
        });
        if (!written) {
            end.sinkFailed = true;
            end.errorNumber = errno;
        }
        return written;
    }

    // Encodes, scrambles and writes the pieces `handoff` passes, until it ends.
    void encodeAndWrite(PieceHandoff& handoff, Chunks& chunks, WriterEnd& end)
    {
        try {
            while (std::optional<QString> piece = handoff.take()) {
                if (!writePiece(*piece, chunks, end))
                    break;
                handoff.giveBack(std::move(*piece));
            }
        } catch (const std::bad_alloc&) {
            end.outOfMemory = true;
        }
        handoff.stop();
    }

    // Reads the whole text and writes it through `chunks`: false when the
    // source gave up or the writing failed (`end` says which). The editor's
    // text is read on the caller's thread, which is the editor's; the
    // encoding, scrambling and writing go on beside it on a thread of their
    // own, which on a large document takes about half the time. Where no
    // thread can be started, one thread does both.
    bool writeText(Chunks& chunks, WriterEnd& end)
    {
        PieceHandoff handoff(1);
        std::thread writer;
        try {
            writer = std::thread([&] { encodeAndWrite(handoff, chunks, end); });
        } catch (const std::system_error&) {
            return m_text([&](QStringView piece) { return writePiece(piece, chunks, end); });
        }
        // Thrown out of the reading, the writer is stopped before anything it
        // uses goes.
        auto stopWriter = qScopeGuard([&] {
            handoff.stop();
            writer.join();
        });
        // Pieces are passed on once they make a slice, so that small ones do
        // not cost a wait each.
        QString gathered;
        const auto passOn = [&] { return handoff.give(std::exchange(gathered, handoff.spare())); };
        const bool whole = m_text([&](QStringView piece) {
                               gathered += piece;
                               return gathered.size() < sliceLength() || passOn();
                           }) &&
                           (gathered.isEmpty() || passOn());
        if (whole)
            handoff.finish();
        else
            handoff.stop();
        writer.join();
        stopWriter.dismiss();
        return whole && !end.sinkFailed && !end.outOfMemory;
    }

    bool produceOrThrow(FileReplace::Sink& sink, bool& sinkFailed)
    {
        Chunks chunks{sink, {}};
        chunks.buffer.reserve(2 * m_chunk + 2);
        m_encoder = DocumentCodePage::EditorTextEncoder();
        WriterEnd end;
        const bool whole = writeText(chunks, end);
        if (end.outOfMemory)
            throw std::bad_alloc();
        if (end.sinkFailed) {
            sinkFailed = true;
            errno = end.errorNumber;
            return false;
        }
        if (!whole)
            return false;
        m_encoder.finish(chunks.buffer);
        sinkFailed = !chunks.flush() || !sink.write(m_lineEnd);
        m_produced = !sinkFailed;
        return m_produced;
    }

    // The unkept characters alone, for a file written in place.
    bool countOnly()
    {
        QByteArray scratch;
        m_encoder = DocumentCodePage::EditorTextEncoder();
        const bool whole = m_text([&](QStringView piece) {
            return eachSliceOf(piece, [&](QStringView slice) {
                m_encoder.encode(slice, scratch);
                scratch.resize(0);
                return true;
            });
        });
        m_encoder.finish(scratch);
        return whole;
    }

    const EditorTextSource& m_text;
    QByteArrayView m_lineEnd;
    const AcceptUnkept& m_acceptUnkept;
    qsizetype m_chunk;
    DocumentCodePage::EditorTextEncoder m_encoder;
    bool m_produced = false;
};

} // namespace

SecuredDocument readSecuredDocumentWithLineEnd(const QString& path, const ReadProgress& progress)
{
    SecuredDocument document{readWhole(path, Unscramble::Yes, progress), {}};
    ReadResult& text = document.text;
    if (!text.ok)
        return document;
    if (text.bytes.size() < 2) {
        text.ok = false;
        text.bytes.clear();
        text.error.kind = FileError::Kind::TooShort;
        return document;
    }
    document.lineEnd = storedLineEnd(text.bytes);
    text.bytes.chop(2);
    return document;
}

ReadResult readSecuredDocument(const QString& path)
{
    return readSecuredDocumentWithLineEnd(path).text;
}

WriteResult writeSecuredDocument(const QString& path, QByteArray text, QByteArrayView lineEnd,
                                 const FileReplace::BeforeItTakesThePlace& before)
{
    const QByteArray bytes = Module1::CryptText(std::move(text));
    // The line end goes out as a write of its own: appending it would copy the
    // whole document into a larger buffer.
    return FileReplace::writeWhole(path, {QByteArrayView(bytes), lineEnd}, before);
}

WriteResult writeSecuredText(const QString& path, const EditorTextSource& text,
                             QByteArrayView lineEnd, const AcceptUnkept& acceptUnkept,
                             const FileReplace::BeforeItTakesThePlace& before, qsizetype chunk)
{
    SecuredText content(text, lineEnd, acceptUnkept, chunk);
    return FileReplace::writeWhole(
        path, [&content](FileReplace::Sink& sink) { return content.produce(sink); }, before,
        [&content] { return content.accept(); });
}

ReadResult readPlainDocument(const QString& path)
{
    return readWhole(path, Unscramble::No);
}

ReadResult readPlainDocument(const QString& path, const ReadProgress& progress)
{
    return readWhole(path, Unscramble::No, progress);
}

} // namespace DocumentFiles
