/*
 * Creates and destroys the engine behind the interface. The engine is a CConvolver whose scratch
 * must also allocate before the caller gets it.
 */
#include "engine/quorinIf.h"

#include "engine/CConvolver.h"

#include <new>

int quorinIf::CreateInstance(quorinIf*& engine)
{
    engine = nullptr;
    CConvolver* convolver = nullptr;
    // Nothrow new covers only the allocation, so the catch turns a bad_alloc from construction or
    // AllocScratch into a result code.
    try
    {
        convolver = new (std::nothrow) CConvolver();
        if (convolver == nullptr || convolver->AllocScratch() != kQuorinNoError)
        {
            delete convolver;
            return kQuorinOutOfMemory;
        }
    }
    catch (const std::bad_alloc&)
    {
        delete convolver;
        return kQuorinOutOfMemory;
    }
    engine = convolver;
    return kQuorinNoError;
}

int quorinIf::DestroyInstance(quorinIf*& engine)
{
    if (engine == nullptr)
        return kQuorinInvalidArgument;
    delete engine;
    engine = nullptr;
    return kQuorinNoError;
}
