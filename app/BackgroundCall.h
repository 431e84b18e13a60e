#pragma once
// Runs one piece of work on its own thread while the window keeps processing its
// messages, and returns the work's result when it is done. The caller must keep the
// window from touching what the work uses until then (the window blocks its workflows
// while a run or a preview is in progress).
#include <QEventLoop>
#include <QThread>
#include <memory>
#include <optional>
#include <utility>

namespace rastelle::app {

template <class Work>
auto CallInBackground(Work&& Job) -> decltype(Job()) {
  using TResult = decltype(Job());
  std::optional<TResult> result;
  std::unique_ptr<QThread> thread(QThread::create([&] { result.emplace(Job()); }));
  QEventLoop loop;
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  loop.exec();
  thread->wait();
  return std::move(*result);
}

}  // namespace rastelle::app
