package jni;

// Stands in for the real-time IllegalAssignmentError, which the test image does not hold.
public class AssignmentError extends Error {
}
