#include "shell/offscreen_painting.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vorlent {

namespace {

// Set by the message handler when Qt says a thread could not be started.
std::atomic<bool> g_thread_failed{false};

void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QLatin1String("QThread::start"))) g_thread_failed = true;
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Room for Qt's own unchecked allocations while a picture is drawn.
constexpr std::size_t kDrawingMargin = std::size_t{8} << 20;
constexpr std::size_t kQtStartBytes = std::size_t{16} << 20;

}  // namespace

bool RoomToStartQt(std::string& reason) {
  // The offscreen plugin and what it loads take a few MiB of address space.
  if (QCoreApplication::instance() != nullptr || MemoryToSpare(kQtStartBytes)) return true;
  reason = "out of memory to start Qt for pictures";
  return false;
}

bool PrepareOffscreenPainting(std::string& reason) {
  static bool ready = false;
  if (ready) return true;
  qInstallMessageHandler(QuietMessages);
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(1);
  pool->setExpiryTimeout(-1);  // the worker stays for the program's life
  // Its pieces of work need little stack; the default 8 MiB would count
  // against a memory limit for nothing.
  pool->setStackSize(1u << 20);
  QSemaphore started;
  g_thread_failed = false;
  // Qt reports a failed start while start() runs, on this thread; the task
  // is then never run and must not be waited for.
  pool->start([&started] { started.release(); });
  if (g_thread_failed) {
    reason = "out of memory to start the thread that draws pictures";
    return false;
  }
  started.acquire();
  ready = true;
  return true;
}

bool MemoryToSpare(std::size_t bytes) {
  // A block this large is mapped on its own and unmapped by free(), so the
  // address space it proves is free again for Qt at once.
  void* block = std::malloc(bytes + kDrawingMargin);
  std::free(block);
  return block != nullptr;
}

bool BeginPicture(QPainter& painter, QImage& image, int width, int height, std::string& reason) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (image.isNull()) {
    reason = "out of memory for a picture of " + size + " pixels";
    return false;
  }
  // Drawing (glyphs, spans) and the PNG's encoding need a part of the
  // image's size again.
  if (!MemoryToSpare(static_cast<std::size_t>(image.sizeInBytes()) / 8) || !painter.begin(&image)) {
    reason = "out of memory to draw a picture of " + size + " pixels";
    return false;
  }
  return true;
}

}  // namespace vorlent
