package cls;

public interface Task {
    void run();
    int size();
}
