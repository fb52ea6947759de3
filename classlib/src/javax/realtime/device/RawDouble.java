/*
 * Raw memory read and written as doubles.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

public interface RawDouble extends RawMemory {
    double getDouble() throws OffsetOutOfBoundsException;

    double getDouble(int offset) throws OffsetOutOfBoundsException;

    void setDouble(double value) throws OffsetOutOfBoundsException;

    void setDouble(int offset, double value) throws OffsetOutOfBoundsException;
}
