#pragma once

// Counts the allocations made through the kit's allocator hook (and, in a
// test binary that links NothrowNewFailure.cpp, through nothrow operator new)
// and makes the n-th one fail. Allocations may come from several threads;
// the failer itself is set up and read on one.
class AllocationFailer
{
public:
    // Installs the kit hook; counting starts at zero. failAt = 0 never fails.
    explicit AllocationFailer(long failAt);
    // Restores the kit's default hook.
    ~AllocationFailer();

    AllocationFailer(const AllocationFailer&) = delete;
    AllocationFailer& operator=(const AllocationFailer&) = delete;

    long GetCount() const;
    bool HasFailed() const;

    // Called by every counted allocation: true when this one must fail.
    static bool ShouldFail();
};
