/*
 * Makes the accessors of one region of raw memory.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;
import javax.realtime.SizeOutOfBoundsException;

public interface RawMemoryRegionFactory {
    RawMemoryRegion getRegion();

    String getName();

    RawByte createRawByte(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException;

    RawShort createRawShort(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException;

    RawInt createRawInt(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException;

    RawLong createRawLong(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException;

    RawFloat createRawFloat(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException;

    RawDouble createRawDouble(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException;
}
