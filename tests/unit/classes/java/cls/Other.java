package cls;

// Compiled first without greet() so that Conflict compiles; later/Other.java replaces it.
public interface Other {
}
