/* Loaded into the host's processes by the Ardour session tests
   (LD_PRELOAD): when a thread of the host dies of a fault, one line on
   the error output names the library and function the faulting
   instruction lies in, so that a crash in the host's own code can be told
   from one in the plug-in's, and the frames below it follow, one a line
   ("[ FRAME ] ..."); an abort (the C library's heap check) writes its
   frames too. The default action then runs as before (the same signal,
   the same exit status). */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <string.h>
#include <ucontext.h>
#include <unistd.h>

static void Write(const char* text)
{
    if (text != NULL)
        (void)!write(STDERR_FILENO, text, strlen(text));
}

static void WriteHex(unsigned long value)
{
    char digits[2 + 16 + 1];
    int at = (int)sizeof digits - 1;
    digits[at] = '\0';
    do
    {
        digits[--at] = "0123456789abcdef"[value & 0xfu];
        value >>= 4;
    } while (value != 0 && at > 2);
    digits[--at] = 'x';
    digits[--at] = '0';
    Write(digits + at);
}

/* An address, then " in " the library and function it lies in, and the
   line's end. */
static void WriteWhere(unsigned long address)
{
    Dl_info where;
    memset(&where, 0, sizeof where);
    const int found = dladdr((void*)address, &where);
    WriteHex(address);
    Write(" in ");
    Write(found != 0 && where.dli_fname != NULL ? where.dli_fname : "(no library)");
    if (found != 0 && where.dli_sname != NULL)
    {
        Write(" (");
        Write(where.dli_sname);
        Write(")");
    }
    Write("\n");
}

/* The calling frames, a line each. */
static void WriteFrames(void)
{
    void* frames[48];
    const int count = backtrace(frames, 48);
    for (int k = 0; k < count; ++k)
    {
        Write("[ FRAME ] ");
        WriteWhere((unsigned long)frames[k]);
    }
}

static void Fallback(int signal)
{
    struct sigaction fallback;
    memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, NULL);
    raise(signal);
}

static void OnAbort(int signal)
{
    Write("[ ABORT ] frames of the aborting thread\n");
    WriteFrames();
    Fallback(signal);
}

static void OnFault(int signal, siginfo_t* info, void* context)
{
    (void)info;
    const ucontext_t* state = (const ucontext_t*)context;
    const unsigned long ip = (unsigned long)state->uc_mcontext.gregs[REG_RIP];
    Write("[ FAULT ] signal ");
    Write(signal == SIGSEGV ? "SEGV" : signal == SIGBUS ? "BUS" : signal == SIGILL ? "ILL" : "FPE");
    Write(" at ");
    WriteWhere(ip);
    WriteFrames();
    Fallback(signal);
}

__attribute__((constructor)) static void InstallFaultLocator(void)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    const int signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
    for (unsigned i = 0; i < sizeof signals / sizeof signals[0]; ++i)
        sigaction(signals[i], &action, NULL);
    /* backtrace() loads its unwinder on its first call: done here, not in
       a handler. */
    void* warm[1];
    (void)backtrace(warm, 1);
    struct sigaction abortAction;
    memset(&abortAction, 0, sizeof abortAction);
    abortAction.sa_handler = OnAbort;
    sigemptyset(&abortAction.sa_mask);
    sigaction(SIGABRT, &abortAction, NULL);
}
