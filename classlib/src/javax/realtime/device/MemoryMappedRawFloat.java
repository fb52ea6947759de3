/*
 * floats in memory-mapped raw memory.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

final class MemoryMappedRawFloat extends MemoryMappedRaw implements RawFloat {

    MemoryMappedRawFloat(long address, int count, int stride) {
        super(address, count, stride, 4);
    }

    private native float get(long address) throws OffsetOutOfBoundsException;

    private native void set(long address, float value) throws OffsetOutOfBoundsException;

    public float getFloat() throws OffsetOutOfBoundsException {
        return get(address);
    }

    public float getFloat(int offset) throws OffsetOutOfBoundsException {
        return get(at(offset));
    }

    public void setFloat(float value) throws OffsetOutOfBoundsException {
        set(address, value);
    }

    public void setFloat(int offset, float value) throws OffsetOutOfBoundsException {
        set(at(offset), value);
    }
}
