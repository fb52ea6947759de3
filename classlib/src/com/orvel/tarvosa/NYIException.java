/*
 * Thrown by a native method that this VM declares but does not provide.
 */
package com.orvel.tarvosa;

public class NYIException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public NYIException() {
    }

    public NYIException(String message) {
        super(message);
    }
}
