/*
 * What every memory-mapped accessor shares: its first address, element count, stride and width,
 * and the address of the element at an offset.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

abstract class MemoryMappedRaw implements RawMemory {

    final long address;
    private final int count;
    private final int stride;
    private final int width;

    MemoryMappedRaw(long address, int count, int stride, int width) {
        this.address = address;
        this.count = count;
        this.stride = stride;
        this.width = width;
    }

    public long getAddress() {
        return address;
    }

    public int getSize() {
        return count;
    }

    public int getStride() {
        return stride;
    }

    /* The address of the element at offset (counted in elements). */
    final long at(int offset) throws OffsetOutOfBoundsException {
        if (offset < 0 || offset >= count) {
            throw new OffsetOutOfBoundsException("offset " + offset + " outside " + count
                    + " elements");
        }
        return address + (long) offset * stride * width;
    }
}
