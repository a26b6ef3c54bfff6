// Replaces the nothrow forms of operator new for the whole test binary, so
// that AllocationFailer also counts (and fails) the engine's object
// allocations. Memory comes from the throwing form, so the usual operator
// delete releases it.
#include "support/AllocationFailer.h"

#include <new>

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    if (AllocationFailer::ShouldFail())
        return nullptr;
    try
    {
        return ::operator new(bytes);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    if (AllocationFailer::ShouldFail())
        return nullptr;
    try
    {
        return ::operator new[](bytes);
    }
    catch (...)
    {
        return nullptr;
    }
}
