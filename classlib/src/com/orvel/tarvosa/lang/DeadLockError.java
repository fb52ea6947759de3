/*
 * Thrown where entering or re-entering a monitor would close a cycle of waiting threads.
 */
package com.orvel.tarvosa.lang;

public class DeadLockError extends Error {
    private static final long serialVersionUID = 1L;

    public DeadLockError() {
    }

    public DeadLockError(String message) {
        super(message);
    }
}
