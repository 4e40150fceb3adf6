#pragma once

// Some faults can only be made in a process of their own: a user whose
// permissions count (the suite may run as root, which ignores them), a
// lowered descriptor limit, a small filesystem mounted where nobody else
// sees it. For those, the running test function and data row run again in a
// child process of the same test program, and the child's verdict (pass,
// fail with its output, or skip with its reason) becomes the test's.

enum class TestIsolation {
    // Here: the case needs no process of its own.
    InThisProcess,
    // In a child, as the same user, that may use up all its descriptors.
    FewDescriptors,
    // In a child, as the same user, under a lowered limit on file sizes.
    SmallFileSizeLimit,
    // In a child as the user nobody when this process is root; here otherwise.
    Unprivileged,
    // In a child with a mount namespace of its own (needs root).
    OwnMountNamespace,
};

// True when the test's body is to run in this process, which is then the
// child or needs none. False when a child ran it (or it was skipped): the
// test function must then return at once.
bool TestBodyRunsHere(TestIsolation isolation);

// True inside such a child.
bool IsTestChild();
