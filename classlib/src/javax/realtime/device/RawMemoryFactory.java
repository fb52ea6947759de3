/*
 * Makes raw memory accessors through the factory of the region asked for. The system's one
 * region is MEMORY_MAPPED_REGION: the raw memory ranges the VM maps at start-up.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;
import javax.realtime.SizeOutOfBoundsException;

public class RawMemoryFactory {

    public static final RawMemoryRegion MEMORY_MAPPED_REGION =
            MemoryMappedRegionFactory.INSTANCE.getRegion();

    private static final RawMemoryFactory DEFAULT = new RawMemoryFactory();

    private RawMemoryFactory() {
    }

    public static RawMemoryFactory getDefaultFactory() {
        return DEFAULT;
    }

    private static RawMemoryRegionFactory factoryOf(RawMemoryRegion region) {
        if (region == MEMORY_MAPPED_REGION) {
            return MemoryMappedRegionFactory.INSTANCE;
        }
        throw new IllegalArgumentException("no factory for raw memory region " + region);
    }

    public RawByte createRawByte(RawMemoryRegion region, long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return factoryOf(region).createRawByte(base, count, stride);
    }

    public RawShort createRawShort(RawMemoryRegion region, long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return factoryOf(region).createRawShort(base, count, stride);
    }

    public RawInt createRawInt(RawMemoryRegion region, long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return factoryOf(region).createRawInt(base, count, stride);
    }

    public RawLong createRawLong(RawMemoryRegion region, long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return factoryOf(region).createRawLong(base, count, stride);
    }

    public RawFloat createRawFloat(RawMemoryRegion region, long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return factoryOf(region).createRawFloat(base, count, stride);
    }

    public RawDouble createRawDouble(RawMemoryRegion region, long base, int count, int stride)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return factoryOf(region).createRawDouble(base, count, stride);
    }
}
