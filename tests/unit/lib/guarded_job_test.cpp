/*
 * Checks that a job which throws on a worker does not take its thread down. The failure callback
 * receives a text built from the exception, and the next job posted to the same place still runs.
 * expect_jobs_survive_throwing runs this check against a one-thread WorkerPool and against the
 * shared HttpEngine, each wrapped in the Post adapter. A last test calls run_guarded directly. It
 * shows that reject_on_failure leaves an already-resolved CommandAnswer alone and rejects only one
 * that was never answered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "http_engine.hpp"
#include "worker_pool.hpp"

namespace vintrel {
namespace {

using Post = std::function<void(std::function<void()>, JobFailure)>;

// One throwing job, with its label and the exact failure text it must produce.
struct Thrower {
    const char* name;
    std::function<void()> job;
    std::string text;
};

// bad_alloc gets its own wording, "out of memory". A runtime_error's message is carried into the
// text. A thrown int, which is not an exception, falls back to "an unknown error". All three texts
// share the same prefix.
const Thrower throwers[] = {
    {"out of memory", [] { throw std::bad_alloc(); },
     "The request failed inside the program: out of memory"},
    {"runtime error", [] { throw std::runtime_error("the body could not be split"); },
     "The request failed inside the program: the body could not be split"},
    {"not an exception", [] { throw 42; },
     "The request failed inside the program: an unknown error"},
};

// Each job that throws settles its caller with the failure, and the next job on the same
// thread still runs and answers.
void expect_jobs_survive_throwing(const Post& post) {
    for (const auto& thrower : throwers) {
        // The promise is shared, so the callback owns what it sets even if it runs on the worker
        // thread while this frame is waiting.
        auto failed = std::make_shared<std::promise<std::string>>();
        post(thrower.job,
             [failed](std::string_view text) { failed->set_value(std::string(text)); });
        auto failure = failed->get_future();
        // A bounded wait turns a lost callback into a test failure instead of a hang.
        ASSERT_EQ(failure.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << thrower.name;
        EXPECT_EQ(failure.get(), thrower.text) << thrower.name;

        auto ran = std::make_shared<std::promise<void>>();
        // This follow-up job must run. Its failure callback records a test failure if it is ever
        // called.
        post([ran] { ran->set_value(); }, [](std::string_view) { ADD_FAILURE() << "failed"; });
        EXPECT_EQ(ran->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "after " << thrower.name;
    }
}

TEST(GuardedJob, AWorkerThreadOutlivesAJobThatThrows) {
    // One thread: the job after the throw can only run if that thread lives on.
    WorkerPool* pool = new WorkerPool(1);  // its thread is detached and outlives the test
    expect_jobs_survive_throwing([pool](std::function<void()> job, JobFailure failure) {
        pool->post(std::move(job), std::move(failure));
    });
}

TEST(GuardedJob, TheHttpEngineOutlivesAJobThatThrows) {
    expect_jobs_survive_throwing([](std::function<void()> job, JobFailure failure) {
        HttpEngine::shared().post(std::move(job), std::move(failure));
    });
}

TEST(GuardedJob, AnAnswerGivenBeforeTheThrowStands) {
    std::vector<CommandReply> replies;
    auto answer = std::make_shared<CommandAnswer>(
        [&replies](CommandReply reply) { replies.push_back(std::move(reply)); });
    // The job resolves its answer and then throws. The rejection from reject_on_failure must not
    // add a second reply.
    run_guarded(
        [answer] {
            answer->resolve("saved");
            throw std::runtime_error("late");
        },
        reject_on_failure(answer));
    // Exactly one reply, and it is the successful one.
    ASSERT_EQ(replies.size(), 1U);
    EXPECT_TRUE(replies[0].ok);

    auto unanswered = std::make_shared<CommandAnswer>(
        [&replies](CommandReply reply) { replies.push_back(std::move(reply)); });
    // With nothing resolved, the throw becomes the rejection, with the same prefix posted jobs
    // get.
    run_guarded([] { throw std::runtime_error("early"); }, reject_on_failure(unanswered));
    ASSERT_EQ(replies.size(), 2U);
    EXPECT_EQ(replies[1].parsed(), "The request failed inside the program: early");
}

}  // namespace
}  // namespace vintrel
