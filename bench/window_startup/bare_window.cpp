// bare_window.cpp - the bare Qt program bench_window_startup measures the desktop against: a
// small QMainWindow that writes "painted" to the descriptor IMSIDE_FIRST_PAINT_FD names at its
// first paint and ends, as the desktop does.
// SPDX-License-Identifier: Apache-2.0
#include <unistd.h>

#include <cstdlib>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

namespace {
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(int fd) : m_fd(fd) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (m_fd < 0 || event->type() != QEvent::Paint) return false;
    static const char line[] = "painted\n";
    [[maybe_unused]] ssize_t written = ::write(m_fd, line, sizeof line - 1);
    ::close(m_fd);
    m_fd = -1;
    QTimer::singleShot(0, qApp, &QApplication::quit);
    return false;
  }

 private:
  int m_fd;
};
}  // namespace

int main(int argc, char** argv) {
  const char* fd = std::getenv("IMSIDE_FIRST_PAINT_FD");
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QLabel(QStringLiteral("bare window")));
  window.resize(1100, 750);
  FirstPaint paint(fd && *fd ? std::atoi(fd) : -1);
  app.installEventFilter(&paint);
  window.show();
  int status = QApplication::exec();
  app.removeEventFilter(&paint);
  return status;
}
