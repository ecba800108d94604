// Times one small loop at each byte of a 64-byte line of code: the loop of a closed `Log` (load the mask, test the
// module's bit in its low byte, branch to a cold call, count) and the loop of the flag test it is compared with
// (load the mask through a pointer, mask the bit, branch, count). The instructions stay the same and only where the
// loop starts moves, so any difference between offsets is the processor's, not the code's.
//
// On the AMD EPYC of bench/README.md both loops run at one cycle an iteration when they start at bytes 0-41 of a
// line and at two from byte 42 on, whichever of the two they are.

#include <algorithm>
#include <chrono>
#include <cstdio>

extern "C" {

unsigned g_LoopMask = 0;
const unsigned* g_LoopMaskAddress = &g_LoopMask;

void LoopFlagged() {}

// Each loop runs 1,000 iterations; they lie 256 bytes apart, each entry at the start of a line, its loop in the next
// line at the offset given by its place in the table.
using PlacedLoop = void (*)();
extern const PlacedLoop g_ClosedLogLoops[64];
extern const PlacedLoop g_FlagTestLoops[64];
}

asm(R"(
    .pushsection .text
    .p2align 8
closed_log_loops:
    .set offset, 0
    .rept 64
    .p2align 8
    xor %r8d, %r8d
    jmp 1f
    .p2align 6
    .fill offset, 1, 0x90
1:  mov g_LoopMask(%rip), %eax
    test $0x80, %al
    jne 2f
3:  add $1, %r8d
    cmp $1000, %r8d
    jne 1b
    ret
2:  push %r8
    call LoopFlagged
    pop %r8
    jmp 3b
    .set offset, offset + 1
    .endr

    .p2align 8
flag_test_loops:
    .set offset, 0
    .rept 64
    .p2align 8
    push %rbx
    lea g_LoopMaskAddress(%rip), %rbx
    xor %eax, %eax
    jmp 1f
    .p2align 6
    .fill offset, 1, 0x90
1:  mov (%rbx), %rdx
    mov (%rdx), %edx
    and $0x80, %edx
    jne 2f
3:  add $1, %eax
    cmp $1000, %eax
    jne 1b
    pop %rbx
    ret
2:  push %rax
    push %rax
    call LoopFlagged
    pop %rax
    pop %rax
    jmp 3b
    .set offset, offset + 1
    .endr

    .section .data.rel.ro, "aw"
    .p2align 3
g_ClosedLogLoops:
    .set entry, 0
    .rept 64
    .quad closed_log_loops + 256 * entry
    .set entry, entry + 1
    .endr
g_FlagTestLoops:
    .set entry, 0
    .rept 64
    .quad flag_test_loops + 256 * entry
    .set entry, entry + 1
    .endr
    .popsection
)");

namespace {

/// Nanoseconds an iteration: the best of several batches, which leaves out what other processes took.
double Nanoseconds(void (*loop)()) {
    using namespace std::chrono;
    constexpr int kCalls = 5000;
    double best = 1e9;
    for (int round = 0; round < 10; ++round) {
        const auto start = steady_clock::now();
        for (int call = 0; call < kCalls; ++call)
            loop();
        best = std::min(best, duration<double, std::nano>(steady_clock::now() - start).count() / (kCalls * 1000.0));
    }
    return best;
}

}  // namespace

int main() {
    std::printf("offset\tclosed log\tflag test\t(ns an iteration)\n");
    for (int offset = 0; offset < 64; ++offset)
        std::printf("%d\t%.3f\t%.3f\n", offset, Nanoseconds(g_ClosedLogLoops[offset]),
                    Nanoseconds(g_FlagTestLoops[offset]));
}
