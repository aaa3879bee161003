// Compiles the kernel body VORLENT_KERNEL (a header's name) once per
// instruction set of the AVX2 kernels: AVX2 alone in namespace avx2, AVX2
// with GFNI in namespace gfni, whose writer transposes bits in one
// instruction. Each set has its own scan loop (register_wave.h) and writers
// (plane_writer.h), so that a kernel inlines all of them: a writer called out
// of line cost 70 to 130 instructions a trace. The entry of a kernel picks the
// set WaveTrace::gfni names. Inside the body, VORLENT_SET is the namespace,
// VORLENT_SIMD the attributes of its inline functions and VORLENT_SET_TARGET
// the target of the functions it keeps out of line.
#if !defined(VORLENT_KERNEL)
#error "define VORLENT_KERNEL before including simd_sets.h"
#endif

#include "ai/avx2_words.h"

#define VORLENT_SIMD __attribute__((target(VORLENT_SET_TARGET), always_inline)) inline
#define VORLENT_WAVE_INLINE VORLENT_SIMD

#define VORLENT_SET avx2
#define VORLENT_WAVE_SET avx2
#define VORLENT_SET_TARGET "avx2"
#define VORLENT_SET_GFNI 0
#include "ai/plane_writer.h"
#include "ai/register_wave.h"
#include VORLENT_KERNEL
#undef VORLENT_SET
#undef VORLENT_WAVE_SET
#undef VORLENT_SET_TARGET
#undef VORLENT_SET_GFNI

#define VORLENT_SET gfni
#define VORLENT_WAVE_SET gfni
#define VORLENT_SET_TARGET "avx2,gfni"
#define VORLENT_SET_GFNI 1
#include "ai/plane_writer.h"
#include "ai/register_wave.h"
#include VORLENT_KERNEL
#undef VORLENT_SET
#undef VORLENT_WAVE_SET
#undef VORLENT_SET_TARGET
#undef VORLENT_SET_GFNI

#undef VORLENT_SIMD
#undef VORLENT_WAVE_INLINE
