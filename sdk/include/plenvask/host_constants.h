/* Ids and markers that the host and every block share: data type ids,
 * complexity, frame attribute, open sizes, inherited sample times and the
 * record version. */
#ifndef PLENVASK_HOST_CONSTANTS_H
#define PLENVASK_HOST_CONSTANTS_H

/* Host data type ids of port signals and work vectors. */
enum {
  DTYPE_DOUBLE = 0,
  DTYPE_SINGLE = 1,
  DTYPE_INT8 = 2,
  DTYPE_UINT8 = 3,
  DTYPE_INT16 = 4,
  DTYPE_UINT16 = 5,
  DTYPE_INT32 = 6,
  DTYPE_UINT32 = 7,
  DTYPE_BOOLEAN = 8, /* one byte, 0 false, anything else true */
  DTYPE_LAST = DTYPE_BOOLEAN
};

/* Complexity of a port signal. */
enum { CPLX_INHERITED = -1, CPLX_NO = 0, CPLX_YES = 1 };

/* Frame attribute of a port, as read from its two-bit frameData field
 * (frame_data.h). */
enum { FRAMES_INHERITED = -1, FRAMES_NO = 0, FRAMES_YES = 1 };

/* A width or dimension not settled yet. */
enum { DYN_SIZED = -1 };

/* The block's count of sample times when each port carries its own. */
enum { PORT_BASED_SAMPLE_TIMES = -1 };

/* Version of the record layout, stamped into the record by the
 * initialisation call and sent by the host beside the record's address. */
enum { BLOCK_RECORD_VERSION = 5200229 };

/* A sample time inherited from the ports it connects to. */
static const double INHERITED_ST = -1.0;

#endif /* PLENVASK_HOST_CONSTANTS_H */
