/*
 * Thrown when a thread may not block in I/O, or was woken up while it did.
 */
package com.orvel.tarvosa.lang;

public class BlockingIoInterruptedError extends Error {
    private static final long serialVersionUID = 1L;

    public BlockingIoInterruptedError() {
    }

    public BlockingIoInterruptedError(String message) {
        super(message);
    }
}
