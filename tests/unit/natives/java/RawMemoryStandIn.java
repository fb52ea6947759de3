package javax.realtime;

/* The exception the raw memory natives throw; the test image holds no javax.realtime classes. */
class OffsetOutOfBoundsException extends Exception {
}
