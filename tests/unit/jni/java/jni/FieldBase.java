package jni;

// The superclass of FieldHolder.
public class FieldBase {
    static int shared = 2;
    static int hidden;
    int inherited;
}
