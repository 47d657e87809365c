// The search thread runs on a stack of its own size, however small the system's default.

#include "usi/search_thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace zuk::test {
namespace {

TEST(SearchThreadTest, RunsOnTheStackItAskedFor) {
  std::size_t stackBytes = 0;
  bool finished = false;
  {
    front_end::SearchThread thread([&] {
      pthread_attr_t attributes;
      ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
      pthread_attr_getstacksize(&attributes, &stackBytes);
      pthread_attr_destroy(&attributes);
    });
    thread.join();
    finished = thread.finished();
  }
  EXPECT_TRUE(finished);
  EXPECT_GE(stackBytes, front_end::SearchThread::StackBytes);
}

}  // namespace
}  // namespace zuk::test
