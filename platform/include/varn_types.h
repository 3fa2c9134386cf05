/* Types and result codes shared by every family of the platform library. */
#ifndef VARN_TYPES_H
#define VARN_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
#define VARN_BEGIN_DECLS extern "C" {
#define VARN_END_DECLS }
#else
#define VARN_BEGIN_DECLS
#define VARN_END_DECLS
#endif

/* Wide text is UTF-16. */
#ifdef __cplusplus
typedef char16_t TWCHAR;
#else
#include <uchar.h>
typedef char16_t TWCHAR;
#endif

/* A handle of a platform object that lives in the calling process (a timer, a
   file): the object's address, so it is as wide as a pointer. */
typedef intptr_t THandle;

/* Result codes of the exported functions. */
#define VARN_SUCCESS 1
#define VARN_NOTHING 0
#define VARN_FAILURE (-1)
#define VARN_ERR_NO_FILE (-3)
#define VARN_ERR_EXISTS (-5)
#define VARN_ERR_NO_SETTING (-6)
#define VARN_ERR_RUNNING (-7)
#define VARN_ERR_INVALID (-9)
#define VARN_ERR_NOT_SUPPORTED (-16)
#define VARN_ERR_NO_MEMORY (-17)
#define VARN_ERR_BUFFER_SMALL (-18)
#define VARN_ERR_PENDING (-19)
#define VARN_ERR_NO_WINDOW (-25)
#define VARN_ERR_NOT_FOUND (-28)
#define VARN_ERR_CONNECTION_LOST (-52)
#define VARN_ERR_SIM_UNREADABLE (-60)
#define VARN_ERR_NO_SERVICE (-63)

#endif
