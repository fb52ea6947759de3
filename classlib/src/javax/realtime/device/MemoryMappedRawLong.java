/*
 * longs in memory-mapped raw memory.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

final class MemoryMappedRawLong extends MemoryMappedRaw implements RawLong {

    MemoryMappedRawLong(long address, int count, int stride) {
        super(address, count, stride, 8);
    }

    private native long get(long address) throws OffsetOutOfBoundsException;

    private native void set(long address, long value) throws OffsetOutOfBoundsException;

    public long getLong() throws OffsetOutOfBoundsException {
        return get(address);
    }

    public long getLong(int offset) throws OffsetOutOfBoundsException {
        return get(at(offset));
    }

    public void setLong(long value) throws OffsetOutOfBoundsException {
        set(address, value);
    }

    public void setLong(int offset, long value) throws OffsetOutOfBoundsException {
        set(at(offset), value);
    }
}
