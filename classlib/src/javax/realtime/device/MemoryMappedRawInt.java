/*
 * ints in memory-mapped raw memory.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

final class MemoryMappedRawInt extends MemoryMappedRaw implements RawInt {

    MemoryMappedRawInt(long address, int count, int stride) {
        super(address, count, stride, 4);
    }

    private native int get(long address) throws OffsetOutOfBoundsException;

    private native void set(long address, int value) throws OffsetOutOfBoundsException;

    public int getInt() throws OffsetOutOfBoundsException {
        return get(address);
    }

    public int getInt(int offset) throws OffsetOutOfBoundsException {
        return get(at(offset));
    }

    public void setInt(int value) throws OffsetOutOfBoundsException {
        set(address, value);
    }

    public void setInt(int offset, int value) throws OffsetOutOfBoundsException {
        set(at(offset), value);
    }
}
