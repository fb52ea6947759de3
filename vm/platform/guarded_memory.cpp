// Guarded memory access: the routines are written in assembly between two labels and push
// nothing, so a fault at any of their instructions is turned into "return 0" by moving the
// faulting thread's instruction pointer to the common fault exit. The handler changes no other
// state and calls nothing: the thread goes on in the frame that called the routine, with every
// lock and state it had.
#include "tarvosa/guarded_memory.h"

#include <signal.h>
#include <string.h>
#include <ucontext.h>

// rdi, rsi, rdx, rcx: the arguments, as the System V calling convention passes them.
asm(R"(
  .text
  .p2align 4
  .globl tarvosaGuarded_load
  .globl tarvosaGuarded_store
  .globl tarvosaGuarded_copy
  .globl tarvosaGuarded_fill
  .globl tarvosaGuarded_compareAndSwap
  .type tarvosaGuarded_load, @function
  .type tarvosaGuarded_store, @function
  .type tarvosaGuarded_copy, @function
  .type tarvosaGuarded_fill, @function
  .type tarvosaGuarded_compareAndSwap, @function
tarvosaGuardedBegin:
tarvosaGuarded_load:
  cmpl $8, %esi
  je 8f
  cmpl $4, %esi
  je 4f
  cmpl $2, %esi
  je 2f
  movzbl (%rdi), %eax
  jmp 1f
2:
  movzwl (%rdi), %eax
  jmp 1f
4:
  movl (%rdi), %eax
  jmp 1f
8:
  movq (%rdi), %rax
1:
  movq %rax, (%rdx)
  movl $1, %eax
  ret
tarvosaGuarded_store:
  cmpl $8, %esi
  je 8f
  cmpl $4, %esi
  je 4f
  cmpl $2, %esi
  je 2f
  movb %dl, (%rdi)
  jmp 1f
2:
  movw %dx, (%rdi)
  jmp 1f
4:
  movl %edx, (%rdi)
  jmp 1f
8:
  movq %rdx, (%rdi)
1:
  movl $1, %eax
  ret
tarvosaGuarded_copy:
  movq %rdx, %rcx
  movq %rdi, %rax
  subq %rsi, %rax
  cmpq %rdx, %rax
  jb 2f
  rep movsb
  movl $1, %eax
  ret
2:
  leaq -1(%rsi,%rcx), %rsi
  leaq -1(%rdi,%rcx), %rdi
  std
  rep movsb
  cld
  movl $1, %eax
  ret
tarvosaGuarded_fill:
  movl %esi, %eax
  movq %rdx, %rcx
  rep stosb
  movl $1, %eax
  ret
tarvosaGuarded_compareAndSwap:
  movq %rdx, %rax
  cmpl $8, %esi
  je 8f
  lock cmpxchgl %ecx, (%rdi)
  jmp 1f
8:
  lock cmpxchgq %rcx, (%rdi)
1:
  sete %al
  movzbl %al, %eax
  incl %eax
  ret
tarvosaGuardedFault:
  cld
  xorl %eax, %eax
  ret
tarvosaGuardedEnd:
  .size tarvosaGuarded_load, tarvosaGuarded_store - tarvosaGuarded_load
  .size tarvosaGuarded_store, tarvosaGuarded_copy - tarvosaGuarded_store
  .size tarvosaGuarded_copy, tarvosaGuarded_fill - tarvosaGuarded_copy
  .size tarvosaGuarded_fill, tarvosaGuarded_compareAndSwap - tarvosaGuarded_fill
  .size tarvosaGuarded_compareAndSwap, tarvosaGuardedFault - tarvosaGuarded_compareAndSwap
)");

extern "C" char tarvosaGuardedBegin[];
extern "C" char tarvosaGuardedFault[];
extern "C" char tarvosaGuardedEnd[];

static struct sigaction previousBus;
static struct sigaction previousSegv;
static int32_t installed;

// Kernel-made faults inside the routines resume at the fault exit; any other goes to the
// disposition found at installation: its handler, or that disposition restored, so that the
// faulting instruction runs again and meets it.
static void onFault(int32_t number, siginfo_t* info, void* context) {
  ucontext_t* uc = static_cast<ucontext_t*>(context);
  uintptr_t pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  if (info->si_code > 0 && pc >= reinterpret_cast<uintptr_t>(tarvosaGuardedBegin) &&
      pc < reinterpret_cast<uintptr_t>(tarvosaGuardedFault)) {
    uc->uc_mcontext.gregs[REG_RIP] =
        static_cast<greg_t>(reinterpret_cast<uintptr_t>(tarvosaGuardedFault));
    return;
  }
  struct sigaction* previous = number == SIGBUS ? &previousBus : &previousSegv;
  if ((previous->sa_flags & SA_SIGINFO) != 0) {
    previous->sa_sigaction(number, info, context);
  } else if (previous->sa_handler != SIG_DFL && previous->sa_handler != SIG_IGN) {
    previous->sa_handler(number);
  } else {
    sigaction(number, previous, NULL);
    if (info->si_code <= 0) raise(number);
  }
}

int32_t tarvosaGuarded_install() {
  if (__atomic_exchange_n(&installed, 1, __ATOMIC_ACQ_REL) != 0) return 1;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGBUS, &action, &previousBus) != 0) return 0;
  return sigaction(SIGSEGV, &action, &previousSegv) == 0 ? 1 : 0;
}
