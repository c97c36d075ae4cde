/* A host test's own logic on a simulated target: a function called on every
 * read and write of the target's registers, after its chip description has
 * had its say. Simulator-only: natively exported by libBrelDravoSim, linked
 * into Windows test hosts; never one of BrelDravo.dll's exports. Plain C, so
 * that ctypes and C hosts can call it. */
#ifndef BRELDRAVO_SIM_HOOK_H
#define BRELDRAVO_SIM_HOOK_H

#ifdef __cplusplus
extern "C" {
#endif

/* What the hook is called for. */
#define BRELDRAVO_SIM_BYTE_READ 0
#define BRELDRAVO_SIM_BYTE_WRITE 1
#define BRELDRAVO_SIM_WORD_READ 2
#define BRELDRAVO_SIM_WORD_WRITE 3

/* Results besides a value: leave the value as the chip has it, or fail the
 * exchange as not acknowledged. */
#define BRELDRAVO_SIM_HOOK_KEEP (-1)
#define BRELDRAVO_SIM_HOOK_NACK (-2)

/* access: one of the four above; reg: the register; value: what the chip is
 * about to give (a read) or store (a write). Returns the value to give or
 * store instead (its low 8 or 16 bits are used), or one of the results
 * above. A refused read still counts as a read of the chip: a FIFO or a
 * counter has moved on, clear-on-read bits are cleared. */
typedef int (*BrelDravoSimHook)(void* context, int access, unsigned reg, unsigned value);

/* Calls hook(context, ...) on every read and write of the target with I2C
 * address word addressWord (bits 0-15), buffer moves once a byte, until
 * another hook replaces it; a null hook removes it. The board's reset (and a
 * change of settings) removes every hook. 0 on success; 1 when the board has
 * no such target. */
int BrelDravoSim_SetTargetHook(unsigned addressWord, BrelDravoSimHook hook, void* context);

#ifdef __cplusplus
}
#endif

#endif
