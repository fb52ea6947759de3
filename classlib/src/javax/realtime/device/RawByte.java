/*
 * Raw memory read and written as bytes.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

public interface RawByte extends RawMemory {
    byte getByte() throws OffsetOutOfBoundsException;

    byte getByte(int offset) throws OffsetOutOfBoundsException;

    void setByte(byte value) throws OffsetOutOfBoundsException;

    void setByte(int offset, byte value) throws OffsetOutOfBoundsException;
}
