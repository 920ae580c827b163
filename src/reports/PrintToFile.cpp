#include "reports/PrintToFile.h"

#include <QFile>
#include <QPrinter>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "engine/WholeFileWriter.h"

namespace brisvane {

Result<void> printThroughFileWriter(QPrinter &printer, const std::function<Result<void>()> &job) {
  const QString target = printer.outputFileName();
  if (printer.outputFormat() != QPrinter::PdfFormat || target.isEmpty())
    return job();
  const std::string path = QFile::encodeName(target).toStdString();
  Result<WholeFileWriter> writer = WholeFileWriter::open(path);
  if (!writer)
    return writer.error();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return Error::fromErrno(errno, path);

  // Drains the pipe to the end whatever happens, so the PDF engine never
  // waits on a full pipe; after a failed write the rest is dropped.
  Result<void> written;
  bool anyBytes = false;
  std::thread drain([&] {
    std::vector<char> block(1 << 16);
    for (;;) {
      const ssize_t n = ::read(ends[0], block.data(), block.size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      anyBytes = true;
      if (written)
        written = writer->write({block.data(), static_cast<std::size_t>(n)});
    }
    ::close(ends[0]);
  });

  // However the job ends: the printer names its file again, and the drain
  // sees the end of the pipe once the engine has closed its own copy.
  struct EndOfJob {
    QPrinter &printer;
    const QString &target;
    int writeEnd;
    std::thread &drain;
    ~EndOfJob() {
      printer.setOutputFileName(target);
      ::close(writeEnd);
      drain.join();
    }
  };
  Result<void> printed;
  {
    const EndOfJob end{printer, target, ends[1], drain};
    printer.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(ends[1]));
    printed = job(); // the engine closes its file when the job ends
  }
  if (!printed)
    return printed;
  if (!written)
    return written;
  // The PDF engine reports a file it could not open only by writing nothing.
  if (!anyBytes)
    return Error::fromErrno(EIO, path);
  return writer->commit();
}

} // namespace brisvane
