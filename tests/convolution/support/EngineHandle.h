/*
 * Creates one engine on construction and keeps the creation result for tests to check. Destroys
 * the engine when the handle goes out of scope, unless creation left the pointer null. Copying is
 * deleted.
 */
#pragma once

#include "engine/quorinIf.h"

// Owns one engine for the length of a test.
class EngineHandle
{
public:
    EngineHandle() { m_iResult = quorinIf::CreateInstance(m_p); }
    ~EngineHandle()
    {
        if (m_p != nullptr)
            quorinIf::DestroyInstance(m_p);
    }
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;

    quorinIf* operator->() const { return m_p; }
    quorinIf* get() const { return m_p; }
    int GetCreationResult() const { return m_iResult; }

private:
    quorinIf* m_p = nullptr;
    int m_iResult = kQuorinNoError;
};
