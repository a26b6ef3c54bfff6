// Lets impossible allocation requests return null under the sanitizers,
// which otherwise stop the program on them.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
