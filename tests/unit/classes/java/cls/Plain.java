package cls;

// Adds no virtual method and implements nothing: shares its super class's method table.
public class Plain extends Derived {
    public static int count;
}
