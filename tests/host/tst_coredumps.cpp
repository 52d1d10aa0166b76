#include "coredumps.h"

#include <QTest>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vt;

class CoreDumpsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // In a child process of its own, so that this test keeps its own core dumps: afterwards the
    // process is not dumpable and its core limit is zero, hard limit included (it cannot be
    // raised again by whatever runs in it later).
    void forbiddenForTheProcessThatAsks()
    {
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            forbidCoreDumps();
            rlimit core{};
            getrlimit(RLIMIT_CORE, &core);
            const bool forbidden =
                prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 && core.rlim_cur == 0 && core.rlim_max == 0;
            _exit(forbidden ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1); // the asking process only
    }
};

QTEST_GUILESS_MAIN(CoreDumpsTest)
#include "tst_coredumps.moc"
