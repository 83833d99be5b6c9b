// Marks per-cell functions shared by the OpenMP passes and the CUDA kernels.
#pragma once

#if defined(__CUDACC__)
#define TRN_HD __host__ __device__
#else
#define TRN_HD
#endif
