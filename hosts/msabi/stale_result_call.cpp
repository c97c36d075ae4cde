// callWithStaleResult (stale_result_call.h), per architecture.
#include "stale_result_call.h"

#if defined(_M_IX86)
// cdecl: fn at 4(%esp), arg at 8(%esp).
__asm__(
    ".text\n"
    ".globl _callWithStaleResult\n"
    "_callWithStaleResult:\n"
    "  movl 4(%esp), %ecx\n"
    "  pushl 8(%esp)\n"
    "  movl $0x5A5A5A5A, %eax\n"
    "  calll *%ecx\n"
    "  addl $4, %esp\n"
    "  retl\n");
#else
// x64: fn in RCX, arg in RDX; 32 bytes of home space for the callee and the
// stack kept 16-byte aligned at the call.
__asm__(
    ".text\n"
    ".globl callWithStaleResult\n"
    "callWithStaleResult:\n"
    "  subq $40, %rsp\n"
    "  movq %rcx, %r10\n"
    "  movq %rdx, %rcx\n"
    "  movabsq $0x5A5A5A5A5A5A5A5A, %rax\n"
    "  callq *%r10\n"
    "  addq $40, %rsp\n"
    "  retq\n");
#endif
