/*
 * bytes in memory-mapped raw memory.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

final class MemoryMappedRawByte extends MemoryMappedRaw implements RawByte {

    MemoryMappedRawByte(long address, int count, int stride) {
        super(address, count, stride, 1);
    }

    private native byte get(long address) throws OffsetOutOfBoundsException;

    private native void set(long address, byte value) throws OffsetOutOfBoundsException;

    public byte getByte() throws OffsetOutOfBoundsException {
        return get(address);
    }

    public byte getByte(int offset) throws OffsetOutOfBoundsException {
        return get(at(offset));
    }

    public void setByte(byte value) throws OffsetOutOfBoundsException {
        set(address, value);
    }

    public void setByte(int offset, byte value) throws OffsetOutOfBoundsException {
        set(at(offset), value);
    }
}
