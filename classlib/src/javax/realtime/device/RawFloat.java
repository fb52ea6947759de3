/*
 * Raw memory read and written as floats.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

public interface RawFloat extends RawMemory {
    float getFloat() throws OffsetOutOfBoundsException;

    float getFloat(int offset) throws OffsetOutOfBoundsException;

    void setFloat(float value) throws OffsetOutOfBoundsException;

    void setFloat(int offset, float value) throws OffsetOutOfBoundsException;
}
