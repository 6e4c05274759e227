#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// Process-wide, lazily created objects. Each deliverable links its own copy of
// the basic tools with hidden visibility, so every T has one instance per
// deliverable, never one shared between the plug-in and the engine library.

// Base of every process-wide object: class T derives from CSingleton<T>.
// The instance is created on first use and lives until DestroyInstance or
// process exit, when it is deleted through its virtual destructor.
template <class T> class CSingleton
{
public:
    // Tests the published pointer without the lock; only the first callers
    // take the mutex, test again and construct T. Never fails other than by
    // running out of memory.
    static T* GetInstance()
    {
        T* instance = sHolder.mInstance.load(std::memory_order_acquire);
        if (instance != nullptr)
            return instance;
        std::lock_guard<std::mutex> lock(sHolder.mMutex);
        instance = sHolder.mInstance.load(std::memory_order_relaxed);
        if (instance == nullptr)
        {
            instance = new T();
            sHolder.mInstance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // Deletes the instance under the class mutex; the next GetInstance makes a
    // fresh one. The caller guarantees that no other thread still uses the old
    // instance (the library shutdown calls this for the last user only).
    static void DestroyInstance()
    {
        std::lock_guard<std::mutex> lock(sHolder.mMutex);
        delete sHolder.mInstance.exchange(nullptr, std::memory_order_acq_rel);
    }

    // The instance if one exists, without creating it.
    static T* PeekInstance() noexcept { return sHolder.mInstance.load(std::memory_order_acquire); }

    // The mutex that guards creation and destruction of the instance.
    static std::mutex& GetMutex() noexcept { return sHolder.mMutex; }

    virtual ~CSingleton() = default;

protected:
    CSingleton() = default;

private:
    // Owns the instance until process exit.
    struct Holder
    {
        std::atomic<T*> mInstance{nullptr};
        std::mutex mMutex;
        ~Holder() { delete mInstance.exchange(nullptr); }
    };

    inline static Holder sHolder;
};

// Reference-counted variant: the instance exists while at least one Ref (or a
// taken DeferredRef) exists. The count has its own mutex; the instance is
// created when the count goes from 0 to 1 and deleted when it drops back to 0,
// both while that mutex is held, so a new reference never receives an instance
// that is being destroyed. An instance still alive at exit is deleted by the
// CSingleton holder.
template <class T> class CRefCountedSingleton : public CSingleton<T>
{
public:
    // Holds a reference from construction to destruction.
    class Ref
    {
    public:
        Ref() : mInstance(CRefCountedSingleton::Acquire()) {}
        Ref(const Ref&) : mInstance(CRefCountedSingleton::Acquire()) {}
        Ref& operator=(const Ref&) { return *this; }
        virtual ~Ref() { CRefCountedSingleton::Release(); }

        T* Get() const noexcept { return mInstance; }
        T* operator->() const noexcept { return mInstance; }
        T& operator*() const noexcept { return *mInstance; }

    private:
        T* mInstance;
    };

    // A reference taken on first use rather than at construction; released by
    // the destructor when it was taken. Get may be called from several
    // threads: the reference is taken once.
    class DeferredRef
    {
    public:
        DeferredRef() = default;
        DeferredRef(const DeferredRef&) = delete;
        DeferredRef& operator=(const DeferredRef&) = delete;
        virtual ~DeferredRef()
        {
            if (mInstance.load(std::memory_order_acquire) != nullptr)
                CRefCountedSingleton::Release();
        }

        T* Get()
        {
            T* instance = mInstance.load(std::memory_order_acquire);
            if (instance != nullptr)
                return instance;
            std::lock_guard<std::mutex> lock(mTakeMutex);
            instance = mInstance.load(std::memory_order_relaxed);
            if (instance == nullptr)
            {
                instance = CRefCountedSingleton::Acquire();
                mInstance.store(instance, std::memory_order_release);
            }
            return instance;
        }
        T* operator->() { return Get(); }

        bool IsTaken() const noexcept { return mInstance.load(std::memory_order_acquire) != nullptr; }

    private:
        std::atomic<T*> mInstance{nullptr};
        std::mutex mTakeMutex;
    };

    static int64_t GetRefCount()
    {
        std::lock_guard<std::mutex> lock(sCountMutex);
        return sCount;
    }

private:
    static T* Acquire()
    {
        std::lock_guard<std::mutex> lock(sCountMutex);
        ++sCount;
        return CSingleton<T>::GetInstance();
    }

    static void Release()
    {
        std::lock_guard<std::mutex> lock(sCountMutex);
        if (--sCount == 0)
            CSingleton<T>::DestroyInstance();
    }

    inline static std::mutex sCountMutex;
    inline static int64_t sCount = 0;
};
