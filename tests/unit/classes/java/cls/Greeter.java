package cls;

public interface Greeter {
    default String greet() { return "greeter"; }
}
