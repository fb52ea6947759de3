/*
 * shorts in memory-mapped raw memory.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

final class MemoryMappedRawShort extends MemoryMappedRaw implements RawShort {

    MemoryMappedRawShort(long address, int count, int stride) {
        super(address, count, stride, 2);
    }

    private native short get(long address) throws OffsetOutOfBoundsException;

    private native void set(long address, short value) throws OffsetOutOfBoundsException;

    public short getShort() throws OffsetOutOfBoundsException {
        return get(address);
    }

    public short getShort(int offset) throws OffsetOutOfBoundsException {
        return get(at(offset));
    }

    public void setShort(short value) throws OffsetOutOfBoundsException {
        set(address, value);
    }

    public void setShort(int offset, short value) throws OffsetOutOfBoundsException {
        set(at(offset), value);
    }
}
