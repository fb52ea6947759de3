/*
 * The accessors of memory-mapped raw memory: every element lies inside one of the ranges the VM
 * mapped at start-up, and the natives check each access against the ranges again.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;
import javax.realtime.SizeOutOfBoundsException;

final class MemoryMappedRegionFactory implements RawMemoryRegionFactory {

    static final MemoryMappedRegionFactory INSTANCE = new MemoryMappedRegionFactory();

    private final RawMemoryRegion region = RawMemoryRegion.get("MEMORY_MAPPED");

    private MemoryMappedRegionFactory() {
    }

    /* The address at which [base, base + size) is reached; 0 when it is not raw memory. */
    private static native long map(long base, int size);

    public RawMemoryRegion getRegion() {
        return region;
    }

    public String getName() {
        return region.getName();
    }

    /* The address of the first of count elements of width bytes, stride elements apart. */
    private static long address(long base, int count, int stride, int width)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        if (count < 1 || stride < 1) {
            throw new IllegalArgumentException("count " + count + ", stride " + stride);
        }
        long span = ((long) (count - 1) * stride + 1) * width;
        if (base <= 0 || map(base, width) == 0) {
            throw new OffsetOutOfBoundsException("not raw memory: 0x" + Long.toHexString(base));
        }
        if (span > Integer.MAX_VALUE || map(base, (int) span) == 0) {
            throw new SizeOutOfBoundsException("beyond its raw memory range: 0x"
                    + Long.toHexString(base) + ", " + span + " bytes");
        }
        return base;
    }

    public RawByte createRawByte(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return new MemoryMappedRawByte(address(base, count, stride, 1), count, stride);
    }

    public RawShort createRawShort(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return new MemoryMappedRawShort(address(base, count, stride, 2), count, stride);
    }

    public RawInt createRawInt(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return new MemoryMappedRawInt(address(base, count, stride, 4), count, stride);
    }

    public RawLong createRawLong(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return new MemoryMappedRawLong(address(base, count, stride, 8), count, stride);
    }

    public RawFloat createRawFloat(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return new MemoryMappedRawFloat(address(base, count, stride, 4), count, stride);
    }

    public RawDouble createRawDouble(long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return new MemoryMappedRawDouble(address(base, count, stride, 8), count, stride);
    }
}
