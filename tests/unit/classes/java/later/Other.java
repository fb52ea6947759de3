package cls;

public interface Other {
    default String greet() { return "other"; }
}
