#pragma once
// A piece of a test run in a child process of its own (another user, a
// file-size limit), and what it gives carried back through a pipe.
#include <QByteArray>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// Runs body in a forked child once prepare has made it ready (false: the
// child ends at once with code 3), and gives the bytes body gave. A child
// that did not end by itself with code 0 fails the test.
inline QByteArray RunInChild(const std::function<bool()>& prepare, const std::function<QByteArray()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        ADD_FAILURE() << "no child process";
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        if (!prepare())
            ::_exit(3);
        const QByteArray out = body();
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + at, static_cast<size_t>(out.size() - at));
            if (n <= 0)
                ::_exit(4);
            at += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        got.append(buffer, n);
    }
    ::close(fds[0]);
    int state = 0;
    while (::waitpid(child, &state, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(state) && WEXITSTATUS(state) == 0) << "the child process did not end by itself";
    return got;
}

// Runs body in a forked child, for a piece that is to be killed in the
// middle (the child ends with code 5 when body returns), and gives how the
// child ended (waitpid's state).
inline int RunInChildToItsEnd(const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "no child process";
        return 0;
    }
    if (child == 0) {
        body();
        ::_exit(5);
    }
    int state = 0;
    while (::waitpid(child, &state, 0) < 0 && errno == EINTR) {
    }
    return state;
}

} // namespace testing_support
