#include "filesystem/ExportFile.h"

#include "text/Errors.h"
#include "text/TextCodec.h"

namespace {

// A batch writes four files a circuit into one folder: it is swept once.
constexpr StaleTemporaries kSweep = StaleTemporaries::RemoveOncePerFolder;

} // namespace

void WriteExportFile(const QString &path, const QByteArray &bytes)
{
    WriteWholeFile(path, bytes, TemporaryFile::Unnamed, kSweep);
}

ExportFileWriter::ExportFileWriter(const QString &path)
    : m_file(path, TemporaryFile::Unnamed, kSweep)
{ }

ExportFileWriter::~ExportFileWriter()
{
    if (m_closed)
        return;
    try {
        m_file.commit(m_bytes);
    } catch (const CalvexError &) {
        // Already failing on another error; that one is reported.
    }
}

void ExportFileWriter::write(const QString &text)
{
    m_bytes += TextCodec::encode(text);
}

void ExportFileWriter::close()
{
    m_closed = true;
    m_file.commit(m_bytes);
}
